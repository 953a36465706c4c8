/*
 * Exercises the .swlib manifest model from text to validated value. decode fills defaults for
 * optional keys that are omitted or null, and encode writes JSON that decodes back equal. validate
 * throws a BasicSwiftLibraryError for the first broken rule, in a fixed order, and load reads
 * either a package folder or a named file. Malformed JSON surfaces as BasicJSONCodingError from
 * decoding, while rule breaches surface only from validate, so each test checks the exception type
 * of the stage it targets. The load tests each get a randomly named temporary folder that TearDown
 * removes.
 */
#include "Packages/BasicJSONCodingError.hpp"
#include "Packages/BasicSwiftLibraryError.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <sys/stat.h>

namespace {

// The five keys the tests treat as required, with every other key left to its default. The
// namespace is written under the JSON key "namespace" but read back through the field
// namespaceName.
constexpr const char* minimalJSON =
    R"({"name":"Geometry","version":"1.0.0","namespace":"Geometry","product":"GeometryLib","providerType":"GeometryProvider"})";

// Decodes afresh on every call, so each caller can edit its copy without affecting other cases.
BasicSwiftLibraryManifest validManifest() { return BasicSwiftLibraryManifest::decode(minimalJSON); }

// Turns validate's outcome into text so tables can compare plain strings: the thrown error's
// what() on failure, an empty string on success. Only BasicSwiftLibraryError is caught, so any
// other exception escapes and gtest reports it as a failure.
std::string validationMessage(const BasicSwiftLibraryManifest& manifest)
{
    try {
        manifest.validate();
    } catch (const BasicSwiftLibraryError& error) {
        return error.what();
    }
    return "";
}

TEST(SwiftLibraryManifestTests, MinimalManifestTakesTheDefaultsAndValidates)
{
    const auto manifest = validManifest();
    // The defaults for absent keys: format 1, the two minimum versions below, no author (absent,
    // not an empty string), an empty summary and empty lists.
    EXPECT_EQ(manifest.formatVersion, 1);
    EXPECT_EQ(manifest.minimumOrvantaVersion, "0.1.5");
    EXPECT_EQ(manifest.minimumSDKVersion, "0.0.0");
    EXPECT_FALSE(manifest.author.has_value());
    EXPECT_EQ(manifest.summary, "");
    EXPECT_TRUE(manifest.capabilities.empty());
    EXPECT_TRUE(manifest.dependencies.empty());
    EXPECT_EQ(manifest.namespaceName, "Geometry");
    EXPECT_EQ(validationMessage(manifest), "");

    // Explicit nulls must act like absent keys, and the unknown key "extra" must be ignored rather
    // than rejected.
    const auto withNulls = BasicSwiftLibraryManifest::decode(
        R"({"name":"G","version":"1.0.0","namespace":"G","product":"G","providerType":"G","formatVersion":null,)"
        R"("author":null,"summary":null,"capabilities":null,"dependencies":null,"minimumSDKVersion":null,"extra":[1]})");
    EXPECT_EQ(withNulls.formatVersion, 1);
    EXPECT_EQ(withNulls.minimumSDKVersion, "0.0.0");
    EXPECT_TRUE(withNulls.capabilities.empty());
}

TEST(SwiftLibraryManifestTests, RoundTripWritesSortedPrettyJSONAndOmitsAbsentAuthor)
{
    auto manifest = validManifest();
    manifest.summary = "Shapes and angles";
    manifest.capabilities = {"files.user-selected", "network.client"};
    manifest.dependencies = {BasicSwiftLibraryDependency("Shapes", "from:1.0.0", "registry"),
                             BasicSwiftLibraryDependency("Units", "exact:2.0.0")};
    // The written text is probed for key lines at two-space indentation. Keys come out in sorted
    // order (capabilities before dependencies, minimumSDKVersion before name), and the absent
    // author is left out instead of being written as null.
    const std::string written = manifest.encode();
    EXPECT_EQ(written.find("\"author\""), std::string::npos);
    EXPECT_LT(written.find("\n  \"capabilities\""), written.find("\n  \"dependencies\""));
    EXPECT_LT(written.find("\n  \"minimumSDKVersion\""), written.find("\n  \"name\""));
    EXPECT_NE(written.find("\n  \"formatVersion\": 1"), std::string::npos);
    // Decoding the written text must reproduce every field, including the dependency built without
    // a third constructor argument.
    EXPECT_EQ(BasicSwiftLibraryManifest::decode(written), manifest);

    // Setting the author after the first encode means the new text must round-trip with it, while
    // the old text, written without it, now decodes to a different manifest.
    manifest.author = "Ada";
    EXPECT_EQ(BasicSwiftLibraryManifest::decode(manifest.encode()), manifest);
    EXPECT_FALSE(BasicSwiftLibraryManifest::decode(written) == manifest); // equality sees the author
}

TEST(SwiftLibraryManifestTests, ValidationReportsTheFirstFaultWithItsMessage)
{
    using Edit = std::function<void(BasicSwiftLibraryManifest&)>;
    // Each case edits a valid manifest and gives the message validate should throw, or an empty
    // string when the edit leaves it valid. Cases that break two things at once pin the checking
    // order. The namespace is checked before the product, a dependency's requirement before its
    // duplicate-name check, and dependencies before capabilities.
    const struct Case {
        const char* what;
        Edit edit;
        const char* message;
    } cases[] = {
        {"name of blanks", [](auto& m) { m.name = "   "; }, "The library name cannot be empty."},
        {"name of line breaks and no-break space", [](auto& m) { m.name = "\n\t\xC2\xA0"; },
         "The library name cannot be empty."},
        {"padded name", [](auto& m) { m.name = " Geo "; }, ""},
        {"namespace digit", [](auto& m) { m.namespaceName = "3D"; },
         "The namespace '3D' is not a valid Swift identifier."},
        {"namespace blank", [](auto& m) { m.namespaceName = " Geo"; },
         "The namespace ' Geo' is not a valid Swift identifier."},
        {"product hyphen", [](auto& m) { m.product = "Geo-Lib"; },
         "The product 'Geo-Lib' is not a valid Swift identifier."},
        {"namespace before product",
         [](auto& m) {
             // Both fields are invalid, but only the namespace is named, so it is checked first;
             // the empty namespace is quoted as ''.
             m.namespaceName = "";
             m.product = "-";
         },
         "The namespace '' is not a valid Swift identifier."},
        {"qualified provider", [](auto& m) { m.providerType = "Module.MathProvider"; }, ""},
        {"dots provider", [](auto& m) { m.providerType = "A..B"; }, ""},
        {"blank provider", [](auto& m) { m.providerType = "Math Provider"; },
         "The provider type must be a qualified Swift type name."},
        {"short version", [](auto& m) { m.version = "1.0"; },
         "The version '1.0' must be a semantic version (major.minor.patch)."},
        {"leading zero", [](auto& m) { m.version = "01.0.0"; },
         "The version '01.0.0' must be a semantic version (major.minor.patch)."},
        {"full version", [](auto& m) { m.version = "1.0.0-beta.1+build.5"; }, ""},
        {"minimum app", [](auto& m) { m.minimumOrvantaVersion = "x"; },
         "The minimumOrvantaVersion 'x' must be a semantic version (major.minor.patch)."},
        {"minimum sdk", [](auto& m) { m.minimumSDKVersion = "2.0"; },
         "The minimumSDKVersion '2.0' must be a semantic version (major.minor.patch)."},
        {"duplicate dependency",
         [](auto& m) {
             // Names that differ only in letter case count as the same dependency, and the message
             // quotes the later spelling.
             m.dependencies = {{"Foo", "exact:1.0.0"}, {"foo", "exact:1.0.0"}};
         },
         "Dependency 'foo' is declared more than once."},
        {"bad requirement before duplicate",
         [](auto& m) {
             // The second entry is also a case-insensitive duplicate, yet its malformed
             // requirement is what gets reported.
             m.dependencies = {{"Foo", "exact:1.0.0"}, {"foo", "1.0"}};
         },
         "Dependency 'foo' has unsupported requirement '1.0'."},
        {"capability capitals", [](auto& m) { m.capabilities = {"Files.Read"}; },
         "Invalid capability identifier 'Files.Read'."},
        {"capability repeated",
         [](auto& m) {
             // Repeated capabilities are accepted, unlike repeated dependency names.
             m.capabilities = {"files.user-selected", "files.user-selected"};
         },
         ""},
        {"dependency before capability",
         [](auto& m) {
             // Both lists are invalid and the dependency error wins, so dependencies are checked
             // before capabilities.
             m.capabilities = {"BAD"};
             m.dependencies = {{"-x", "exact:1.0.0"}};
         },
         "Invalid dependency name '-x'."},
    };
    for (const auto& testCase : cases) {
        auto manifest = validManifest();
        testCase.edit(manifest);
        // The copy taken after the edit lets the next check confirm that validate leaves the
        // manifest unchanged, whether or not it throws.
        const auto before = manifest;
        EXPECT_EQ(validationMessage(manifest), testCase.message) << testCase.what;
        EXPECT_EQ(manifest, before) << testCase.what;
    }
}

TEST(SwiftLibraryManifestTests, UnsupportedFormatVersionComesFirst)
{
    // Values on both sides of 1, including a negative one, must each produce the version error.
    // Any other rule checked first would throw its own error instead.
    for (std::int64_t version : {2, 0, -3}) {
        BasicSwiftLibraryManifest manifest; // every other field is wrong too
        manifest.formatVersion = version;
        try {
            manifest.validate();
            // Reached only if validate returns normally; the version is streamed into the failure
            // message.
            FAIL() << version;
        } catch (const BasicSwiftLibraryError& error) {
            // Errors compare by kind and payload, and the description embeds the offending number.
            EXPECT_EQ(error, BasicSwiftLibraryError::unsupportedManifestVersion(version));
            EXPECT_EQ(error.errorDescription(), "Unsupported .swlib manifest version " + std::to_string(version) + ".");
        }
    }
}

TEST(SwiftLibraryManifestTests, MalformedJSONFailsInDecodingNotInValidation)
{
    // Each text must fail inside decode. The cases are: a missing required key, a key of the wrong
    // JSON type, a quoted or fractional or out-of-range formatVersion, a dependency object holding
    // only a name, a top-level array, truncated text, and empty input.
    const char* bad[] = {
        R"({"name":"G","version":"1.0.0","namespace":"G","providerType":"G"})", // no product
        R"({"name":"G","version":"1.0.0","namespace":"G","product":"G","providerType":5})",
        R"({"name":"G","version":"1.0.0","namespace":"G","product":"G","providerType":"G","formatVersion":"1"})",
        R"({"name":"G","version":"1.0.0","namespace":"G","product":"G","providerType":"G","capabilities":"files"})",
        R"({"name":"G","version":"1.0.0","namespace":"G","product":"G","providerType":"G","capabilities":[1]})",
        R"({"name":"G","version":"1.0.0","namespace":"G","product":"G","providerType":"G","dependencies":[{"name":"A"}]})",
        R"({"name":"G","version":"1.0.0","namespace":"G","product":"G","providerType":"G","formatVersion":1.5})",
        R"({"name":"G","version":"1.0.0","namespace":"G","product":"G","providerType":"G","formatVersion":1e300})",
        "[1,2,3]",
        "{",
        "",
    };
    for (const char* json : bad) EXPECT_THROW(BasicSwiftLibraryManifest::decode(json), BasicJSONCodingError) << json;

    // Nesting 100000 arrays deep must still end in BasicJSONCodingError, both as the whole
    // document and as the value of an unknown key.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    EXPECT_THROW(BasicSwiftLibraryManifest::decode(deep), BasicJSONCodingError);
    // Drops the closing brace of minimalJSON so the deep value can be spliced in as one more key
    // before a new brace.
    std::string nested = std::string(minimalJSON, std::strlen(minimalJSON) - 1) + R"(,"extra":)" + deep + "}";
    EXPECT_THROW(BasicSwiftLibraryManifest::decode(nested), BasicJSONCodingError);
}

TEST(SwiftLibraryManifestTests, ErrorMessagesOfThePackageModel)
{
    using E = BasicSwiftLibraryError;
    // Pins the exact description of each error factory. swiftParseFailed joins the path and the
    // diagnostic with a colon and newline, and keeps the newline even when the diagnostic is
    // empty.
    const struct {
        BasicSwiftLibraryError error;
        const char* message;
    } cases[] = {
        {E::invalidPackage("Package text."), "Package text."},
        {E::invalidManifest("Manifest text."), "Manifest text."},
        {E::unsupportedManifestVersion(0), "Unsupported .swlib manifest version 0."},
        {E::swiftParseFailed("/p/A.swift", "line 1"), "Swift parsing failed for /p/A.swift:\nline 1"},
        {E::swiftParseFailed("A.swift", ""), "Swift parsing failed for A.swift:\n"},
        {E::providerDeclarationMissing("Geo.Provider"),
         "Could not find a Geo.Provider declaration conforming to BasicLibraryRuntimeProvider with a namespace and "
         "invoke implementation."},
        {E::buildFailed("boom"), "Swift library compilation failed:\nboom"},
        {E::productArtifactNotFound("GeoLib", "/tmp/build"),
         "SwiftPM built successfully but did not produce the dynamic library for 'GeoLib' in /tmp/build."},
        {E::packageMustBuildDynamicLibrary(),
         "The .swlib Package.swift must declare its library product with type: .dynamic."},
        {E::trustRequired(),
         "Building a .swlib executes its Swift package manifest and build tools. Review the source and explicitly "
         "trust the package before compiling it."},
    };
    for (const auto& [error, message] : cases) EXPECT_EQ(error.errorDescription(), message);
    // Two kinds with the same text are unequal, so equality compares the kind as well as the
    // payload.
    EXPECT_FALSE(E::invalidPackage("x") == E::invalidManifest("x"));
}

// Gives each load test a fresh folder holding an empty Geometry.swlib directory. The random suffix
// makes a collision between runs unlikely, and TearDown removes everything under the folder.
class SwiftLibraryManifestLoadTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("swlib-manifest-" + std::to_string(std::random_device{}()));
        package = folder / "Geometry.swlib";
        std::filesystem::create_directories(package);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void write(const std::filesystem::path& path, const std::string& text)
    {
        // The temporary stream writes the text byte for byte and is closed, flushing the file, at
        // the end of the statement.
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path folder;
    std::filesystem::path package;
};

TEST_F(SwiftLibraryManifestLoadTests, ReadsFromThePackageFolderOrTheNamedFile)
{
    // load accepts the package folder, the same folder with a trailing slash, or the manifest file
    // reached through a '..' step; all three yield the same manifest.
    write(package / "manifest.json", minimalJSON);
    EXPECT_EQ(BasicSwiftLibraryManifest::load(package), validManifest());
    EXPECT_EQ(BasicSwiftLibraryManifest::load(package.string() + "/"), validManifest());
    EXPECT_EQ(BasicSwiftLibraryManifest::load(package / ".." / "Geometry.swlib" / "manifest.json"), validManifest());

    // A file path is read as given even under another name and letter case, here outside any
    // .swlib folder.
    write(folder / "MANIFEST.JSON",
          R"({"name":"Other","version":"2.0.0","namespace":"O","product":"O","providerType":"O"})");
    EXPECT_EQ(BasicSwiftLibraryManifest::load(folder / "MANIFEST.JSON").name, "Other");
}

TEST_F(SwiftLibraryManifestLoadTests, PassesOnReadDecodingAndValidationErrors)
{
    // The three stages fail in turn. First there is no manifest.json, so the read fails. Then a
    // missing product fails decoding. Then a short version passes decoding but fails validation,
    // and load lets each error through unchanged.
    EXPECT_THROW(BasicSwiftLibraryManifest::load(package), std::filesystem::filesystem_error);
    write(package / "manifest.json", R"({"name":"G","version":"1.0.0","namespace":"G","providerType":"G"})");
    EXPECT_THROW(BasicSwiftLibraryManifest::load(package), BasicJSONCodingError);
    write(package / "manifest.json",
          R"({"name":"G","version":"1.0","namespace":"G","product":"G","providerType":"G"})");
    try {
        BasicSwiftLibraryManifest::load(package);
        FAIL();
    } catch (const BasicSwiftLibraryError& error) {
        EXPECT_STREQ(error.what(), "The version '1.0' must be a semantic version (major.minor.patch).");
    }
}

TEST_F(SwiftLibraryManifestLoadTests, EndlessOrPipedManifestsFailInsteadOfHanging)
{
    // A manifest that never ends must be refused with file_too_large, reported against the
    // manifest path, so the test expects load to stop at a size limit instead of reading forever.
    std::filesystem::create_symlink("/dev/zero", package / "manifest.json");
    try {
        BasicSwiftLibraryManifest::load(package);
        FAIL() << "read an endless manifest";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_too_large);
        EXPECT_EQ(error.path1(), package / "manifest.json");
    }
    std::filesystem::remove(package / "manifest.json");
    // A named pipe with no writer; the test expects load to return with a decoding error rather
    // than block.
    ASSERT_EQ(::mkfifo((package / "manifest.json").c_str(), 0600), 0);
    EXPECT_THROW(BasicSwiftLibraryManifest::load(package), BasicJSONCodingError);
}

} // namespace
