/*
 * Tests the private temporary folder helpers and random UUID texts. The private folder is
 * "orvanta" inside a runtime folder that is an absolute, existing directory of the same user, and
 * otherwise /tmp/orvanta-<uid>. Folders are created with, or tightened to, mode 0700. They are
 * refused when the path is a link or a plain file, when a parent is missing, or when another user
 * owns them. New files get mode 0600, never replace an existing name, never follow a link and
 * leave no staging files. Each test works inside a fresh folder made by mkdtemp.
 */
#include <gtest/gtest.h>

#include "RuntimeFolderOverride.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicTemporaryFolder.hpp"
#include "Foundation/BasicUUID.hpp"

namespace {

namespace fs = std::filesystem;

class TemporaryFolderTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's writable buffer,
        // and the rewritten text becomes the test root.
        std::string pattern = (fs::path(::testing::TempDir()) / "tmpfolder-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Owner permissions are added back first, so folders a test left locked down can still be
        // removed.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }

    // Uses lstat, so a symbolic link reports its own mode. The mask 07777 keeps only the
    // permission, setuid, setgid and sticky bits.
    static unsigned modeOf(const fs::path& path)
    {
        struct stat info { };
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    static std::string contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root_;
};

TEST_F(TemporaryFolderTests, PrivateFolderLivesInTheRuntimeFolderOrInTmp)
{
    const uid_t uid = ::geteuid();
    const fs::path fallback = fs::path("/tmp") / ("orvanta-" + std::to_string(uid));
    // The fallback cases cover a null pointer, an empty text, a relative path and a path that does
    // not exist.
    EXPECT_EQ(BasicTemporaryFolder::privateFolderPath(root_.c_str(), uid), root_ / "orvanta");
    EXPECT_EQ(BasicTemporaryFolder::privateFolderPath(nullptr, uid), fallback);
    EXPECT_EQ(BasicTemporaryFolder::privateFolderPath("", uid), fallback);
    EXPECT_EQ(BasicTemporaryFolder::privateFolderPath("relative/dir", uid), fallback);
    EXPECT_EQ(BasicTemporaryFolder::privateFolderPath((root_ / "missing").c_str(), uid), fallback);
    // A runtime folder of another user is not used.
    EXPECT_EQ(BasicTemporaryFolder::privateFolderPath(root_.c_str(), uid + 1),
              fs::path("/tmp") / ("orvanta-" + std::to_string(uid + 1)));
}

TEST_F(TemporaryFolderTests, FoldersAreCreatedPrivateAndLoseForeignAccess)
{
    const fs::path fresh = root_ / "fresh";
    BasicTemporaryFolder::ensurePrivateFolder(fresh);
    EXPECT_TRUE(fs::is_directory(fresh));
    EXPECT_EQ(modeOf(fresh), 0700u);

    // mkdir applies the umask, so chmod sets 0777 explicitly. The call must then strip all access
    // for group and others.
    const fs::path open = root_ / "open";
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    BasicTemporaryFolder::ensurePrivateFolder(open);
    EXPECT_EQ(modeOf(open), 0700u);

    // Calling again on a good folder changes nothing.
    BasicTemporaryFolder::ensurePrivateFolder(fresh);
    EXPECT_EQ(modeOf(fresh), 0700u);
}

TEST_F(TemporaryFolderTests, LinksFilesAndMissingParentsAreRefused)
{
    const fs::path target = root_ / "target";
    fs::create_directory(target);
    const fs::path link = root_ / "link";
    fs::create_directory_symlink(target, link);
    // A link is refused even when it points to a proper folder, and so is a regular file at the
    // name.
    EXPECT_THROW(BasicTemporaryFolder::ensurePrivateFolder(link), BasicPlatformError);

    const fs::path file = root_ / "file";
    std::ofstream(file) << "x";
    EXPECT_THROW(BasicTemporaryFolder::ensurePrivateFolder(file), BasicPlatformError);

    try {
        BasicTemporaryFolder::ensurePrivateFolder(root_ / "no" / "such");
        FAIL() << "no error";
    } catch (const BasicPlatformError& error) {
        // The error keeps the errno, ENOENT here, and its text ends with the system's message for
        // it.
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_NE(std::string(error.what()).find("No such file or directory."), std::string::npos) << error.what();
    }
}

TEST_F(TemporaryFolderTests, SubfolderIsCreatedInsideThePrivateFolder)
{
    // RuntimeFolderOverride points the runtime folder at the test root, so the private folder
    // becomes root_/orvanta and subfolder creates it on demand.
    const RuntimeFolderOverride runtimeFolder(root_.string());
    fs::path music;
    EXPECT_NO_THROW(music = BasicTemporaryFolder::subfolder("Orvanta-Music"));
    EXPECT_EQ(music, root_ / "orvanta" / "Orvanta-Music");
    EXPECT_EQ(modeOf(root_ / "orvanta"), 0700u);
    EXPECT_EQ(modeOf(music), 0700u);
    EXPECT_EQ(BasicTemporaryFolder::privateFolder(), root_ / "orvanta");
    // Empty names, dot entries and names containing a slash are all refused, so a subfolder cannot
    // lie outside the private folder.
    for (const char* bad : {"", ".", "..", "a/b", "../x"}) {
        EXPECT_THROW(BasicTemporaryFolder::subfolder(bad), BasicPlatformError) << bad;
    }
}

TEST_F(TemporaryFolderTests, NewFilesAreWrittenWholeAndNeverReplaceAnything)
{
    const fs::path path = root_ / "music-1.wav";
    // The bytes include 0 and 255 to show the file is written as raw binary.
    const std::vector<std::uint8_t> bytes = {'R', 'I', 'F', 'F', 0, 1, 2, 255};
    BasicTemporaryFolder::writeNewFile(path, bytes);
    EXPECT_EQ(contents(path), std::string("RIFF\0\1\2\xFF", 8));
    EXPECT_EQ(modeOf(path), 0600u);

    // An existing name is an error and keeps its contents.
    try {
        BasicTemporaryFolder::writeNewFile(path, std::vector<std::uint8_t>{'x'});
        FAIL() << "no error";
    } catch (const BasicPlatformError& error) {
        EXPECT_EQ(error.code(), EEXIST);
    }
    EXPECT_EQ(contents(path), std::string("RIFF\0\1\2\xFF", 8));

    // A symbolic link at the name is not followed.
    const fs::path victim = root_ / "victim";
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, root_ / "link.wav");
    EXPECT_THROW(BasicTemporaryFolder::writeNewFile(root_ / "link.wav", bytes), BasicPlatformError);
    EXPECT_EQ(contents(victim), "keep");

    // An empty file is a file too; no staging files are left behind.
    BasicTemporaryFolder::writeNewFile(root_ / "empty", {});
    EXPECT_EQ(fs::file_size(root_ / "empty"), 0u);
    // The listing also shows that none of the writes left a staging file, including the two that
    // failed.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"music-1.wav", "victim", "link.wav", "empty"}));
}

TEST_F(TemporaryFolderTests, WritingIntoAMissingFolderFailsClearly)
{
    try {
        BasicTemporaryFolder::writeNewFile(root_ / "gone" / "a.wav", std::vector<std::uint8_t>{1});
        FAIL() << "no error";
    } catch (const BasicPlatformError& error) {
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_EQ(std::string(error.what()),
                  "Could not create a file in the folder '" + (root_ / "gone").string() +
                      "': No such file or directory.");
    }
}

TEST_F(TemporaryFolderTests, FolderOfAnotherUserIsRefused)
{
    const fs::path foreign = root_ / "foreign";
    fs::create_directory(foreign);
    // Only root can give a folder away; elsewhere there is nothing to set up.
    if (::chown(foreign.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0) GTEST_SKIP() << "cannot change owner";
    try {
        BasicTemporaryFolder::ensurePrivateFolder(foreign);
        FAIL() << "no error";
    } catch (const BasicPlatformError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The temporary folder '" + foreign.string() + "' belongs to another user.");
    }
}

TEST(UUIDTests, RandomTextsAreVersionFourAndDistinct)
{
    // Expects uppercase hex in 8-4-4-4-12 groups, with 4 as the version digit and 8, 9, A or B
    // starting the fourth group. All 1000 draws must differ.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string text = BasicUUID::randomText();
        ASSERT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

} // namespace
