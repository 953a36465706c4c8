/*
 * Checks ORVRegistryShelfArchive end to end on real files in a fresh QTemporaryDir per test:
 * creating a ZIP whose top entry is the packed folder itself, listing its entries, judging entry
 * names, extracting under a byte limit, and the errors each step raises. Archives come either from
 * createKeepingParent or from writeZipFixture, which writes hand-made entries such as unsafe
 * names, links and colliding paths. Every failure is expected as an ORVRegistryShelfError, checked
 * by its case and its exact message text.
 */
#include "Shelf/ORVRegistryShelfArchive.hpp"
#include "Shelf/ORVRegistryShelfError.hpp"
#include "ZipFixture.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using Case = ORVRegistryShelfError::Case;

namespace {

// Creates missing parent folders; the temporary stream closes and flushes at the end of the
// statement.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// An unopenable file yields an empty string rather than an error.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Everything below `folder`, relative, in path order; folders end in "/".
std::vector<std::string> tree(const fs::path& folder)
{
    std::vector<std::string> items;
    // Hidden items are listed too, and a symbolic link to a folder is not descended into; a
    // missing folder throws.
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        items.push_back(fs::relative(item.path(), folder).string() + (item.is_directory() ? "/" : ""));
    }
    // Sorted so the result does not depend on the file system's listing order.
    std::sort(items.begin(), items.end());
    return items;
}

// The temporary folder and everything in it are removed when the fixture is destroyed.
struct ShelfArchive : ::testing::Test {
    QTemporaryDir temporary;
    fs::path root() const { return temporary.path().toStdString(); }
};

} // namespace

TEST_F(ShelfArchive, CreatedArchiveHoldsTheFolderItselfWithHiddenItemsAndLinksAsLinks)
{
    const fs::path package = root() / "Demo.swlib";
    writeFile(package / "manifest.json", "{}");
    writeFile(package / "Sources" / "main.sb", "TextWindow.WriteLine(1)\n");
    writeFile(package / ".hidden", "h");
    writeFile(package / "run.sh", "#!/bin/sh\n");
    fs::permissions(package / "run.sh", fs::perms(0755));
    fs::create_directories(package / "Empty");
    // An absolute link pointing outside the package, which must be stored as a link and never
    // followed.
    fs::create_symlink("/etc/passwd", package / "link");
    const fs::path zip = root() / "library.zip";

    ORVRegistryShelfArchive::createKeepingParent(package, zip);

    std::vector<std::string> names;
    // Folders are listed with size 0; file sizes are byte counts, e.g. "TextWindow.WriteLine(1)\n"
    // is 24 bytes and the link's 11 is the length of "/etc/passwd".
    for (const auto& entry : ORVRegistryShelfArchive::listEntries(zip)) {
        names.push_back(entry.name + (entry.isFolder ? " folder" : "") + (entry.isSymbolicLink ? " link" : "") + " " +
                        std::to_string(entry.size));
    }
    // Every item is there, including the hidden file and the empty folder, each under the package
    // folder's own name.
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "Demo.swlib/ folder 0",
                  "Demo.swlib/.hidden 1",
                  "Demo.swlib/Empty/ folder 0",
                  "Demo.swlib/Sources/ folder 0",
                  "Demo.swlib/Sources/main.sb 24",
                  "Demo.swlib/link link 11", // the target's text, not /etc/passwd's content
                  "Demo.swlib/manifest.json 2",
                  "Demo.swlib/run.sh 10",
              }));

    // A package without the link unpacks to the same tree, executable bit included.
    fs::remove(package / "link");
    fs::remove(zip);
    // A trailing slash on the source still keeps "Demo.swlib" as the top entry.
    ORVRegistryShelfArchive::createKeepingParent(package.string() + "/", zip);
    const fs::path extracted = root() / "extracted";
    fs::create_directory(extracted);
    // The limit of 1000 bytes is well above the 37 bytes of file content.
    ORVRegistryShelfArchive::extract(zip, extracted, 1000);
    EXPECT_EQ(
        tree(extracted),
        (std::vector<std::string>{"Demo.swlib/", "Demo.swlib/.hidden", "Demo.swlib/Empty/", "Demo.swlib/Sources/",
                                  "Demo.swlib/Sources/main.sb", "Demo.swlib/manifest.json", "Demo.swlib/run.sh"}));
    EXPECT_EQ(readFile(extracted / "Demo.swlib/Sources/main.sb"), "TextWindow.WriteLine(1)\n");
    // The executable permission survives the round trip, and it is not added to files that lacked
    // it.
    EXPECT_EQ(::access((extracted / "Demo.swlib/run.sh").c_str(), X_OK), 0);
    EXPECT_NE(::access((extracted / "Demo.swlib/manifest.json").c_str(), X_OK), 0);
}

TEST_F(ShelfArchive, CreatingOverAnExistingFileFailsAndKeepsIt)
{
    writeFile(root() / "Pkg" / "a.txt", "a");
    writeFile(root() / "library.zip", "old");
    try {
        // An existing destination file is not overwritten; the error carries the tool's text after
        // a fixed prefix.
        ORVRegistryShelfArchive::createKeepingParent(root() / "Pkg", root() / "library.zip");
        FAIL() << "no error";
    } catch (const ORVRegistryShelfError& error) {
        EXPECT_EQ(error.errorCase(), Case::archiveToolFailed);
        EXPECT_STREQ(error.what(), "The archive could not be processed. File already exists");
    }
    // The refused create leaves the old file's bytes untouched.
    EXPECT_EQ(readFile(root() / "library.zip"), "old");
}

TEST_F(ShelfArchive, EntryNamesThatCouldLeaveTheFolderAreUnsafe)
{
    // Only whole "." or ".." components make a name unsafe, so "..foo/bar.." passes; backslashes
    // count as separators, and absolute or drive-letter names are refused.
    const std::pair<const char*, bool> table[] = {
        {"Demo.swlib/manifest.json", true},
        {"a//b", true},
        {"..foo/bar..", true},
        {"/etc/passwd", false},
        {"C:\\evil.txt", false},
        {"a/../b", false},
        {"./a", false},
        {"a\\..\\b", false},
        {"a/.", false},
    };
    for (const auto& [name, safe] : table) {
        EXPECT_EQ(ORVRegistryShelfArchive::isSafeEntryName(name), safe) << name;
    }
}

TEST_F(ShelfArchive, ExtractRefusesUnsafeNamesAndLinksBeforeWritingThem)
{
    // Each unsafe entry follows a harmless "ok.txt" in the archive.
    const std::pair<ZipFixtureEntry, std::string> table[] = {
        {{"../evil.txt", "x"}, "The package contains an unsafe ZIP path: ../evil.txt"},
        {{"a\\..\\..\\evil.txt", "x"}, "The package contains an unsafe ZIP path: a\\..\\..\\evil.txt"},
        {{"/tmp/evil.txt", "x"}, "The package contains an unsafe ZIP path: /tmp/evil.txt"},
        {zipFixtureLink("Demo.swlib/escape", "../../.."),
         "The package contains a symbolic link. ORV won't extract symbolic links from registry packages."},
    };
    for (const auto& [entry, message] : table) {
        const fs::path zip = root() / "package.zip";
        writeZipFixture(zip, {{"ok.txt", "fine"}, entry});
        const fs::path extracted = root() / "work" / "extracted";
        fs::create_directories(extracted);
        try {
            ORVRegistryShelfArchive::extract(zip, extracted, 1000);
            ADD_FAILURE() << entry.name << ": no error";
        } catch (const ORVRegistryShelfError& error) {
            EXPECT_EQ(error.what(), message);
        }
        // The harmless entry before it is written, but the refused entry leaves nothing inside or
        // beside the target folder.
        EXPECT_EQ(tree(root() / "work"), (std::vector<std::string>{"extracted/", "extracted/ok.txt"})) << entry.name;
        fs::remove_all(root() / "work");
    }
}

TEST_F(ShelfArchive, ExtractStopsWhenTheUnpackedBytesPassTheLimit)
{
    const fs::path zip = root() / "package.zip";
    // The two files total 600 + 500 = 1100 bytes; the folder entry adds nothing.
    writeZipFixture(zip,
                    {{"a.bin", std::string(600, 'a')}, zipFixtureFolder("d/"), {"d/b.bin", std::string(500, 'b')}});
    const fs::path exact = root() / "exact";
    fs::create_directory(exact);
    // A limit equal to the total of 1100 passes, so the check is on exceeding the limit, not on
    // reaching it.
    ORVRegistryShelfArchive::extract(zip, exact, 1100);
    EXPECT_EQ(readFile(exact / "d/b.bin"), std::string(500, 'b'));

    const fs::path over = root() / "over";
    fs::create_directory(over);
    try {
        // One byte short of the total, the extract must fail with the too-large case.
        ORVRegistryShelfArchive::extract(zip, over, 1099);
        FAIL() << "no error";
    } catch (const ORVRegistryShelfError& error) {
        EXPECT_EQ(error.errorCase(), Case::expandedArchiveTooLarge);
    }
}

TEST_F(ShelfArchive, DamagedOrCollidingArchivesFailWithTheReadersText)
{
    writeFile(root() / "not.zip", "PK but not really an archive");
    const fs::path colliding = root() / "colliding.zip";
    // "a" is written as a file, so creating the folder "a" for "a/b" collides with it.
    writeZipFixture(colliding, {{"a", "file"}, {"a/b", "inside a file"}});
    const fs::path out = root() / "out";
    fs::create_directory(out);
    const std::pair<fs::path, std::string> table[] = {
        {root() / "not.zip", "The archive could not be processed. Not a zip archive"},
        {root() / "missing.zip", "The archive could not be processed. No such file"},
        {colliding,
         "The archive could not be processed. Could not create the folder '" + (out / "a").string() +
             "': File exists."},
    };
    for (const auto& [zip, message] : table) {
        try {
            ORVRegistryShelfArchive::extract(zip, out, 1000);
            ADD_FAILURE() << zip << ": no error";
        } catch (const ORVRegistryShelfError& error) {
            EXPECT_EQ(error.errorCase(), Case::archiveToolFailed);
            EXPECT_EQ(error.what(), message);
        }
    }
    // Listing fails on a damaged archive as extracting does.
    EXPECT_THROW(ORVRegistryShelfArchive::listEntries(root() / "not.zip"), ORVRegistryShelfError);
}
