/*
 * Exercises the .sblib manifest decoder and two loader readers: source, which reads one package
 * folder and checks its manifest and entry file, and importedPackage, which searches a library
 * folder for the package an Import name refers to. Each test builds packages on disk in a
 * ModuleTestFolder and then checks either the decoded fields or the exact text of the thrown
 * error. The case tables feed every row through one shared loop, so a new case needs only a new
 * row with its expected message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "Foundation/BasicPlatformError.hpp"
#include "ModuleTestFolder.hpp"
#include "Packages/BasicSourceLibraryError.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Packages/BasicSourceLibraryManifest.hpp"

namespace {

namespace fs = std::filesystem;

// Wraps a comma-separated field list in braces, so cases can build a manifest by writing only its
// fields.
std::string manifestJSON(const std::string& fields) { return "{" + fields + "}"; }

// All six keys with valid values; the "valid" loader row expects the namespace Geo taken from
// here.
const std::string validFields =
    R"("formatVersion": 1, "name": "Geometry", "version": "1.0.0", "namespace": "Geo", "entry": "Sources/Library.sb", "enabled": true)";

TEST(SourceLibraryManifestTests, DecodesTheSixKeysAndRoundTrips)
{
    // decode yields an optional that is empty when the text fails, so the truth test comes before
    // dereferencing.
    const auto manifest = BasicSourceLibraryManifest::decode(manifestJSON(validFields));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->formatVersion, 1);
    EXPECT_EQ(manifest->name, "Geometry");
    EXPECT_EQ(manifest->version, "1.0.0");
    EXPECT_EQ(manifest->namespaceName, "Geo");
    EXPECT_EQ(manifest->entry, "Sources/Library.sb");
    EXPECT_TRUE(manifest->enabled);
    // Encoding and then decoding gives an equal manifest, so encode writes every field that decode
    // reads.
    EXPECT_EQ(BasicSourceLibraryManifest::decode(manifest->encode()), manifest);

    // Each rejected text differs from a valid manifest in one way: it is not JSON, it is not an
    // object, it lacks enabled, or a field has the wrong JSON type, including a fractional
    // formatVersion where an integer is required.
    const char* broken[] = {
        "not json",
        "[1]",
        R"({"formatVersion": 1, "name": "G", "version": "1", "namespace": "G", "entry": "a.sb"})", // no enabled
        R"({"formatVersion": "1", "name": "G", "version": "1", "namespace": "G", "entry": "a.sb", "enabled": true})",
        R"({"formatVersion": 1.5, "name": "G", "version": "1", "namespace": "G", "entry": "a.sb", "enabled": true})",
        R"({"formatVersion": 1, "name": 7, "version": "1", "namespace": "G", "entry": "a.sb", "enabled": true})",
        R"({"formatVersion": 1, "name": "G", "version": "1", "namespace": "G", "entry": "a.sb", "enabled": "yes"})",
    };
    for (const char* text : broken) EXPECT_FALSE(BasicSourceLibraryManifest::decode(text)) << text;
}

// Fixture giving each test a fresh folder tree, reached through operator/ and the write, link and
// package helpers.
class SourceLibraryLoaderTests : public ::testing::Test {
protected:
    ModuleTestFolder tree;
};

// One row of the table-driven source test: a label for SCOPED_TRACE, a function that builds the
// package at a relative path, and the expected message.
struct PackageCase {
    const char* label;
    std::function<void(const ModuleTestFolder&, const std::string& package)> prepare;
    const char* error; // nothing for a package that reads
};

TEST_F(SourceLibraryLoaderTests, SourceReadsAPackageOrSaysWhatIsWrong)
{
    // Many different manifest problems share this single message, so only the entry-file rows are
    // told apart by their text.
    const std::string invalid = "Invalid .sblib manifest: required fields or formatVersion are invalid";
    // Builds a preparer that writes the given fields as manifest.json plus a fixed Library.sb,
    // whose text the valid row then checks.
    auto manifest = [](const std::string& fields) {
        return [fields](const ModuleTestFolder& files, const std::string& package) {
            files.write(package + "/manifest.json", manifestJSON(fields));
            files.write(package + "/Sources/Library.sb", "Sub Geo_Area\nEndSub\n");
        };
    };
    // Builds a preparer with a minimal manifest naming the given entry; an empty bytes argument
    // skips writing the file, which leaves the entry missing.
    auto withEntry = [](const std::string& entry, const std::string& bytes) {
        return [entry, bytes](const ModuleTestFolder& files, const std::string& package) {
            files.write(
                package + "/manifest.json",
                manifestJSON(R"("formatVersion": 1, "name": "G", "version": "1", "namespace": "G", "entry": ")" +
                             entry + R"(", "enabled": true)"));
            if (!bytes.empty()) files.write(package + "/" + entry, bytes);
        };
    };
    const PackageCase cases[] = {
        {"valid", manifest(validFields), nullptr},
        {"no manifest", [](const ModuleTestFolder& files, const std::string& package) { files.folder(package); },
         invalid.c_str()},
        {"manifest over 64,000 bytes",
         [](const ModuleTestFolder& files, const std::string& package) {
             // The padding key pushes the manifest past 64,000 bytes, so it is rejected even
             // though every required key is valid.
             files.write(package + "/manifest.json",
                         manifestJSON(validFields + ", \"pad\": \"" + std::string(64'000, 'p') + "\""));
             files.write(package + "/Sources/Library.sb", "x = 1\n");
         },
         invalid.c_str()},
        {"format version 2",
         manifest(
             R"("formatVersion": 2, "name": "G", "version": "1", "namespace": "G", "entry": "Sources/Library.sb", "enabled": true)"),
         invalid.c_str()},
        {"empty name",
         manifest(
             R"("formatVersion": 1, "name": "", "version": "1", "namespace": "G", "entry": "Sources/Library.sb", "enabled": true)"),
         invalid.c_str()},
        {"empty namespace",
         manifest(
             R"("formatVersion": 1, "name": "G", "version": "1", "namespace": "", "entry": "Sources/Library.sb", "enabled": true)"),
         invalid.c_str()},
        {"absolute entry", withEntry("/etc/hostname", ""), "The .sblib entry path must stay inside its package."},
        {"entry with ..", withEntry("Sources/../../Other/Library.sb", ""),
         "The .sblib entry path must stay inside its package."},
        {"entry through a link outside",
         [](const ModuleTestFolder& files, const std::string& package) {
             // The entry text "Sources/Library.sb" looks inside the package, but Sources is a link
             // to a folder outside it, so the loader must resolve links to refuse this entry.
             files.write("elsewhere/Library.sb", "x = 1\n");
             files.link(package + "/Sources", files / "elsewhere");
             files.write(package + "/manifest.json", manifestJSON(validFields));
         },
         "The .sblib entry path must stay inside its package."},
        {"missing entry", withEntry("Sources/Library.sb", ""), "The .sblib source file is missing."},
        {"blank entry", withEntry("Sources/Library.sb", " \r\n\t"), "The .sblib source file is missing."},
        {"entry not UTF-8", withEntry("Sources/Library.sb", "x = \"\xff\"\n"), "The .sblib source file is missing."},
        {"entry too large", withEntry("Sources/Library.sb", std::string(2'097'153, 'x')),
         "The .sblib source exceeds the 2 MB package limit."},
    };
    // Each row gets its own lib<index>/Geo.sblib folder, so files written for one row cannot
    // affect another.
    int index = 0;
    for (const PackageCase& test : cases) {
        SCOPED_TRACE(test.label);
        const std::string package = "lib" + std::to_string(index++) + "/Geo.sblib";
        test.prepare(tree, package);
        try {
            // Only the valid row should get here; every other row expects a
            // BasicSourceLibraryError with exactly its message.
            const BasicSourceLibraryPackageSource read = BasicSourceLibraryLoader::source(tree / package);
            EXPECT_EQ(test.error, nullptr) << "no error";
            EXPECT_EQ(read.manifest.namespaceName, "Geo");
            EXPECT_EQ(read.source, "Sub Geo_Area\nEndSub\n");
        } catch (const BasicSourceLibraryError& error) {
            // If a row meant to succeed throws, the ASSERT stops the test and prints the error
            // text.
            ASSERT_NE(test.error, nullptr) << error.what();
            EXPECT_STREQ(error.what(), test.error);
        }
    }
}

// The namespace of the package importedPackage finds, or its error's description.
std::string importedNamespace(const std::string& name, const fs::path& folder)
{
    // Returning a string lets success and failure rows share one comparison: "namespace @ folder
    // name" or "error: " followed by what().
    try {
        const BasicImportedSourceLibraryPackage package = BasicSourceLibraryLoader::importedPackage(name, folder);
        return package.manifest.namespaceName + " @ " + package.packageURL.filename().string();
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
}

// After trimming whitespace, a name matches ignoring case against the folder name without its
// extension, the manifest name, or the namespace; the extension itself is matched ignoring case as
// well (LD.Lib.SBLIB).
TEST_F(SourceLibraryLoaderTests, ImportedPackageMatchesFolderNameManifestNameOrNamespaceIgnoringCase)
{
    const fs::path folder = tree.folder("libraries");
    tree.package("libraries/geometry-pack.sblib", "Geometry Tools", "Geo", "x = 1\n");
    tree.package("libraries/LD.Lib.SBLIB", "Legacy", "LD.Lib", "x = 2\n");
    // Disabled, and first in order: an enabled package of the same namespace is taken instead.
    tree.package("libraries/Alpha.sblib", "Alpha", "Shared", "x = 3\n", false);
    // beta and Gamma both have the namespace Shared, and beta is expected even though 'G' sorts
    // before 'b' in plain byte order.
    tree.package("libraries/beta.sblib", "Beta", "Shared", "x = 4\n");
    tree.package("libraries/Gamma.sblib", "Gamma", "Shared", "x = 5\n");
    // Broken packages are skipped; folders without the extension are ignored.
    tree.write("libraries/Broken.sblib/manifest.json", "{");
    tree.package("libraries/Hidden", "Hidden", "Hidden", "x = 6\n");
    tree.package("libraries/Off.sblib", "Off", "Off", "x = 7\n", false);

    // Names containing a slash or "..", or blank after trimming, are rejected as paths. Names that
    // match nothing, or only disabled, broken or extensionless folders, all get one not-found
    // message quoting the trimmed name.
    const std::pair<const char*, const char*> cases[] = {
        {"GEOMETRY-PACK", "Geo @ geometry-pack.sblib"},
        {"geometry tools", "Geo @ geometry-pack.sblib"},
        {"  geo \n", "Geo @ geometry-pack.sblib"},
        {"ld.lib", "LD.Lib @ LD.Lib.SBLIB"},
        {"Shared", "Shared @ beta.sblib"},
        {"Alpha",
         "error: Invalid .sblib manifest: No enabled .sblib named 'Alpha' was found in the source-library folder."},
        {"Off",
         "error: Invalid .sblib manifest: No enabled .sblib named 'Off' was found in the source-library folder."},
        {"Broken",
         "error: Invalid .sblib manifest: No enabled .sblib named 'Broken' was found in the source-library folder."},
        {"Hidden",
         "error: Invalid .sblib manifest: No enabled .sblib named 'Hidden' was found in the source-library folder."},
        {" Nope ",
         "error: Invalid .sblib manifest: No enabled .sblib named 'Nope' was found in the source-library folder."},
        {"../libraries/Alpha",
         "error: Invalid .sblib manifest: Import expects a library name or namespace, not a path."},
        {"Geo/Area", "error: Invalid .sblib manifest: Import expects a library name or namespace, not a path."},
        {" \n", "error: Invalid .sblib manifest: Import expects a library name or namespace, not a path."},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(importedNamespace(name, folder), expected) << name;

    // Besides the manifest, the result carries the package folder's path and the entry file's
    // text.
    const auto found = BasicSourceLibraryLoader::importedPackage("Geo", folder);
    EXPECT_EQ(found.packageURL, folder / "geometry-pack.sblib");
    EXPECT_EQ(found.source, "x = 1\n");
}

// A library folder that does not exist raises a platform error, unlike a missing package inside an
// existing folder, which raises a manifest error.
TEST_F(SourceLibraryLoaderTests, AMissingLibraryFolderIsAPlatformError)
{
    EXPECT_THROW(BasicSourceLibraryLoader::importedPackage("Geo", tree / "absent"), BasicPlatformError);
}

} // namespace
