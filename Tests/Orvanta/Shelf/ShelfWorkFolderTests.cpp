/*
 * Checks ORVRegistryShelfWorkFolder. create() makes a uniquely named folder under a parent that
 * may not exist yet, naming it from the prefix plus an uppercase version-4 UUID with mode 0700.
 * remove() deletes the folder without following symbolic links inside it, and calling it on a
 * folder that is already gone is allowed. A parent that is a regular file makes create() throw
 * std::runtime_error.
 */
#include "Shelf/ORVRegistryShelfWorkFolder.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <regex>

#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(ShelfWorkFolder, CreatesAFreshPrivateFolderAndRemovesItWithoutFollowingLinks)
{
    QTemporaryDir temporary;
    const fs::path root = temporary.path().toStdString();
    // Neither "missing" nor "DownloadedPackages" exists yet, so create() must make both levels.
    const fs::path parent = root / "missing" / "DownloadedPackages";

    const fs::path first = ORVRegistryShelfWorkFolder::create(parent, ".download-");
    const fs::path second = ORVRegistryShelfWorkFolder::create(parent, ".download-");
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), parent);
    EXPECT_TRUE(std::regex_match(
        first.filename().string(),
        std::regex(R"(\.download-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12})")))
        << first;
    struct stat status { };
    ASSERT_EQ(::stat(first.c_str(), &status), 0);
    // The 07777 mask keeps the setuid, setgid and sticky bits as well, so they must all be clear.
    EXPECT_EQ(status.st_mode & 07777, 0700u);

    const fs::path outside = root / "keep.txt";
    std::ofstream(outside) << "keep";
    fs::create_directories(first / "extracted" / "Demo.swlib");
    std::ofstream(first / "extracted" / "Demo.swlib" / "manifest.json") << "{}";
    // A file link and a directory link that both point outside; if remove followed them, keep.txt
    // or the root folder would be lost.
    fs::create_symlink(outside, first / "extracted" / "link");
    fs::create_directory_symlink(root, first / "extracted" / "rootLink");

    ORVRegistryShelfWorkFolder::remove(first);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(second));
    // Removing it a second time must not throw.
    ORVRegistryShelfWorkFolder::remove(first); // already gone: nothing to report
}

TEST(ShelfWorkFolder, AParentThatIsAFileCannotHoldOne)
{
    QTemporaryDir temporary;
    const fs::path file = fs::path(temporary.path().toStdString()) / "file";
    std::ofstream(file) << "x";
    EXPECT_THROW(ORVRegistryShelfWorkFolder::create(file, "orv-publish-"), std::runtime_error);
}
