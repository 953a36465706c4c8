// Installing .sblib packages and writing the starter package.
#include <gtest/gtest.h>

#include "PackageTestSupport.hpp"

#include "ModuleTestFolder.hpp"
#include "Packages/BasicSourceLibraryError.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Packages/BasicSourceLibraryTemplateCreator.hpp"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using PackageTestSupport::errorOf;
using PackageTestSupport::readFile;

namespace {

// Splits the text with getline, so a trailing newline adds no empty last element and the size
// counts only the lines present.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// Lists a folder's direct children by file name, sorted so comparisons do not depend on directory
// iteration order; used to show that no staging or leftover folders sit beside a package.
std::vector<std::string> childNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The display name is passed with spaces around it, and the expectations show it trimmed to
// "Greeter" in the header, the info routine and the manifest; the namespace "Tools" becomes the
// routine prefix and the folder name under Extensions.
TEST(SourceLibraryTemplateTests, WritesTheThreeStarterFilesAndAValidPackage)
{
    ModuleTestFolder folder;
    const fs::path package = BasicSourceLibraryTemplateCreator::create(" Greeter ", "Tools", folder.root());
    EXPECT_EQ(package, folder / "Extensions/Tools.sblib");

    const std::vector<std::string> library = lines(readFile(package / "Sources/Library.sb"));
    // The generated library has exactly eleven lines; indices 0, 3, 4, 8 and 10 pin the header
    // comment, the greeting Sub, its body, the info output and the closing EndSub.
    ASSERT_EQ(library.size(), 11u);
    EXPECT_EQ(library[0], "' Greeter");
    EXPECT_EQ(library[3], "Sub Tools_Greet(name)");
    EXPECT_EQ(library[4], "    TextWindow.WriteLine(\"Hello, \" + name + \"!\")");
    EXPECT_EQ(library[8], "    TextWindow.WriteLine(\"Greeter v1.0.0\")");
    EXPECT_EQ(library[10], "EndSub");
    // Library.sb and Usage.sb are written without a final newline, while README.md ends with one.
    EXPECT_NE(readFile(package / "Sources/Library.sb").back(), '\n');
    EXPECT_EQ(readFile(package / "Examples/Usage.sb"),
              "' Usage example for Greeter\nImport \"Tools\"\n\nTools_ShowLibraryInfo()\nTools_Greet(\"Didir Odizu\")");
    EXPECT_EQ(readFile(package / "README.md"),
              "# Greeter\n\nA portable Didir Odizu source library. Edit "
              "`Sources/Library.sb` and install it from Library Builder.\n");
    const std::string manifest = readFile(package / "manifest.json");
    // Comparing find positions checks key order in the written JSON: "enabled" before "entry" and
    // "namespace" before "version", which is alphabetical order.
    EXPECT_LT(manifest.find("\"enabled\""), manifest.find("\"entry\"")) << manifest;
    EXPECT_LT(manifest.find("\"namespace\""), manifest.find("\"version\""));

    // Reading the package back through the loader shows that the creator's output passes the
    // loader's own validation, with version 1.0.0 and enabled set.
    const BasicSourceLibraryPackageSource loaded = BasicSourceLibraryLoader::source(package);
    EXPECT_EQ(loaded.manifest.name, "Greeter");
    EXPECT_EQ(loaded.manifest.version, "1.0.0");
    EXPECT_TRUE(loaded.manifest.enabled);
}

// A package is created first so the first case collides with it; the other cases fail validation
// of the display name or the namespace, and the last check shows no refused call wrote anything.
TEST(SourceLibraryTemplateTests, RefusesBadNamesAndExistingPackagesWithoutWriting)
{
    ModuleTestFolder folder;
    BasicSourceLibraryTemplateCreator::create("Greeter", "Tools", folder.root());
    // Each case pairs (display name, namespace) with the exact message: a name of only spaces and
    // a newline counts as no name, and a namespace must start with a letter or underscore and
    // contain no space.
    const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
        {{"Other", "Tools"}, "Invalid .sblib manifest: A library named 'Tools.sblib' already exists."},
        {{" \n ", "Fresh"}, "Invalid .sblib manifest: Give your library a name."},
        {{"X", "9Lives"},
         "Invalid .sblib manifest: The namespace must be a BASIC identifier beginning with a letter or underscore."},
        {{"X", "Two Words"},
         "Invalid .sblib manifest: The namespace must be a BASIC identifier beginning with a letter or underscore."},
    };
    for (const auto& [arguments, message] : cases)
        EXPECT_EQ(errorOf([&] {
                      BasicSourceLibraryTemplateCreator::create(arguments.first, arguments.second, folder.root());
                  }),
                  message);
    // Only the first package exists, so none of the refused calls left a folder behind, not even a
    // partial one.
    EXPECT_EQ(childNames(folder / "Extensions"), std::vector<std::string>{"Tools.sblib"});
}

// install copies the package into the library folder under the same folder name and sets enabled
// in the copy to the requested flag; the source manifest is not changed.
TEST(SourceLibraryInstallTests, InstallsOverACopyWithTheWantedStateAndLeavesNothingBehind)
{
    ModuleTestFolder folder;
    const fs::path package = BasicSourceLibraryTemplateCreator::create("Greeter", "Tools", folder.root());
    const fs::path library = folder / "Support/SourceLibraries";

    const fs::path installed = BasicSourceLibraryLoader::install(package, library, false);
    EXPECT_EQ(installed, library / "Tools.sblib");
    // Installed with false, the copy is disabled while the original in Extensions keeps enabled
    // true.
    EXPECT_FALSE(BasicSourceLibraryLoader::source(installed).manifest.enabled);
    EXPECT_TRUE(BasicSourceLibraryLoader::source(package).manifest.enabled);

    // Changing the source and installing again with true replaces the earlier copy, so both the
    // new Library.sb text and the enabled flag show up in the installed package.
    folder.write("Extensions/Tools.sblib/Sources/Library.sb", "Sub Tools_New()\nEndSub\n");
    BasicSourceLibraryLoader::install(package, library, true);
    EXPECT_TRUE(BasicSourceLibraryLoader::source(installed).manifest.enabled);
    EXPECT_EQ(readFile(installed / "Sources/Library.sb"), "Sub Tools_New()\nEndSub\n");
    // Only Tools.sblib remains in the library folder after reinstalling, so no staging or previous
    // copy is left next to it.
    EXPECT_EQ(childNames(library), std::vector<std::string>{"Tools.sblib"});
}

// Two symbolic links are planted: one to a file outside the package and one pointing back at the
// package root. Install must reproduce them as links instead of following them, which would pull
// in outside content or recurse through the loop.
TEST(SourceLibraryInstallTests, CopiesLinksAsLinks)
{
    ModuleTestFolder folder;
    const fs::path secret = folder.write("outside/secret.txt", "private");
    const fs::path package = folder.package("Work/Linked.sblib", "Linked", "Linked", "Sub Linked_A()\nEndSub\n");
    folder.link("Work/Linked.sblib/Notes/secret.txt", secret);
    folder.link("Work/Linked.sblib/Loop", package);

    const fs::path installed = BasicSourceLibraryLoader::install(package, folder / "Installed", true);
    EXPECT_TRUE(fs::is_symlink(installed / "Notes/secret.txt"));
    // read_symlink returns the stored target, so the copied link points at the same absolute path
    // as the original.
    EXPECT_EQ(fs::read_symlink(installed / "Notes/secret.txt"), secret);
    EXPECT_TRUE(fs::is_symlink(installed / "Loop"));
}

// The first install succeeds; the second is made to fail partway by a FIFO inside the package, and
// the earlier installation must survive with its old source.
TEST(SourceLibraryInstallTests, AFailedCopyKeepsThePreviousInstallation)
{
    ModuleTestFolder folder;
    const fs::path package = folder.package("Work/Tools.sblib", "Tools", "Tools", "Sub Tools_A()\nEndSub\n");
    const fs::path library = folder / "Installed";
    BasicSourceLibraryLoader::install(package, library, true);

    // A named pipe cannot be copied, so the second installation fails midway.
    ASSERT_EQ(::mkfifo((package / "pipe").c_str(), 0600), 0);
    folder.write("Work/Tools.sblib/Sources/Library.sb", "Sub Tools_B()\nEndSub\n");
    // Any std::exception is accepted because this failure comes from the filesystem copy, not from
    // manifest validation.
    EXPECT_THROW(BasicSourceLibraryLoader::install(package, library, false), std::exception);
    EXPECT_EQ(readFile(library / "Tools.sblib/Sources/Library.sb"), "Sub Tools_A()\nEndSub\n");
    // No half-written copy or staging folder is left beside the intact installation.
    EXPECT_EQ(childNames(library), std::vector<std::string>{"Tools.sblib"});
}

// Two rejections: a folder without the .sblib extension, and a manifest whose entry leaves the
// package through "../". Neither may create the destination folder.
TEST(SourceLibraryInstallTests, RefusesFoldersThatAreNotValidPackages)
{
    ModuleTestFolder folder;
    const fs::path plain = folder.package("Work/Tools.lib", "Tools", "Tools", "Sub Tools_A()\nEndSub\n");
    EXPECT_EQ(errorOf([&] { BasicSourceLibraryLoader::install(plain, folder / "Installed", true); }),
              "Invalid .sblib manifest: only .sblib package folders can be installed");
    const fs::path unsafe = folder.package("Work/Unsafe.sblib", "Unsafe", "Unsafe", "x");
    // The manifest written by package() is overwritten, so only the entry path is wrong while the
    // other fields are acceptable.
    folder.write("Work/Unsafe.sblib/manifest.json",
                 R"({"formatVersion":1,"name":"U","version":"1","namespace":"U","entry":"../x.sb","enabled":true})");
    EXPECT_EQ(errorOf([&] { BasicSourceLibraryLoader::install(unsafe, folder / "Installed", true); }),
              "The .sblib entry path must stay inside its package.");
    // The destination never appears, so both checks run before install writes anything.
    EXPECT_FALSE(fs::exists(folder / "Installed"));
}
