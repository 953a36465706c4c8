/*
 * Tests the build metadata record written for a compiled Swift library: its JSON encoding and
 * decoding, the build-configuration raw values, the host architecture helper, and a parse result's
 * conversion to a completion dictionary. sampleMetadata builds one fully populated record. Each
 * test takes a fresh copy and either encodes it, removes keys, or changes value types, expecting
 * decoding to fail with BasicJSONCodingError.
 */
#include "Packages/BasicJSONCodingError.hpp"
#include "Packages/BasicSwiftLibraryBuildConfiguration.hpp"
#include "Packages/BasicSwiftLibraryBuildMetadata.hpp"
#include "Packages/BasicSwiftLibraryParseResult.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/utsname.h>

namespace {

// Every field is set so round trips compare all of them; platform and architecture come from the
// running machine, and builtAt from fixed epoch seconds.
BasicSwiftLibraryBuildMetadata sampleMetadata()
{
    BasicSwiftLibraryBuildMetadata metadata;
    metadata.name = "Geometry";
    metadata.version = "1.2.0";
    metadata.namespaceName = "Geometry";
    metadata.product = "GeometryLib";
    metadata.providerType = "GeometryProvider";
    metadata.configuration = std::string(rawValue(BasicSwiftLibraryBuildConfiguration::release));
    metadata.artifact = "libGeometryLib.so";
    metadata.platform = std::string(BasicSwiftLibraryBuildMetadata::currentPlatform);
    metadata.architecture = BasicSwiftLibraryBuildMetadata::machineArchitecture();
    metadata.swiftVersion = "Swift version 5.9";
    metadata.minimumOrvantaVersion = "0.1.5";
    metadata.minimumSDKVersion = "0.0.0";
    metadata.requestedCapabilities = {"files.user-selected"};
    metadata.dependencies = {BasicSwiftLibraryDependency("Shapes", "from:1.0.0")};
    metadata.builtAt = BasicSwiftLibraryBuildMetadata::timestamp(1772357400);
    return metadata;
}

// Parsing is exact and case-sensitive: capitalised, padded, empty or unknown texts give nullopt
// rather than an error.
TEST(SwiftLibraryBuildMetadataTests, BuildConfigurationsAreMadeFromExactRawTextsOnly)
{
    EXPECT_EQ(buildConfigurationFromRawValue("debug"), BasicSwiftLibraryBuildConfiguration::debug);
    EXPECT_EQ(buildConfigurationFromRawValue("release"), BasicSwiftLibraryBuildConfiguration::release);
    for (const char* text : {"Debug", "RELEASE", "", " debug", "host-linked"})
        EXPECT_FALSE(buildConfigurationFromRawValue(text).has_value()) << text;
    EXPECT_EQ(rawValue(BasicSwiftLibraryBuildConfiguration::debug), "debug");
}

// encode writes keys in sorted order (architecture before artifact, builtAt before configuration)
// with ": " spacing, and the expected text shows currentPlatform as Linux.
TEST(SwiftLibraryBuildMetadataTests, RoundTripKeepsEveryFieldAndWritesSortedKeys)
{
    const auto metadata = sampleMetadata();
    // timestamp renders the seconds as UTC ISO 8601 text ending in Z, without fractional seconds.
    EXPECT_EQ(metadata.builtAt, "2026-03-01T09:30:00Z");
    const std::string written = metadata.encode();
    EXPECT_LT(written.find("\"architecture\""), written.find("\"artifact\""));
    EXPECT_LT(written.find("\"builtAt\""), written.find("\"configuration\""));
    EXPECT_NE(written.find("\"platform\": \"Linux\""), std::string::npos);
    EXPECT_EQ(BasicSwiftLibraryBuildMetadata::decode(written), metadata);
}

// Without minimumSDKVersion, decoding gives nullopt and toJSON omits the key; unknown keys are
// ignored, so the decoded record equals the one without them.
TEST(SwiftLibraryBuildMetadataTests, MinimumSDKVersionIsOptionalAndEveryOtherKeyRequired)
{
    auto object = sampleMetadata().toJSON();
    object.erase("minimumSDKVersion");
    const auto withoutSDK = BasicSwiftLibraryBuildMetadata::fromJSON(object);
    EXPECT_FALSE(withoutSDK.minimumSDKVersion.has_value());
    EXPECT_FALSE(withoutSDK.toJSON().contains("minimumSDKVersion"));
    object["unknown"] = {1, 2};
    EXPECT_EQ(BasicSwiftLibraryBuildMetadata::fromJSON(object), withoutSDK);

    const auto complete = sampleMetadata().toJSON();
    // Every other key is tested twice: once removed, and once with a value of the wrong JSON type
    // (true in place of strings, a string in place of anything else). Both must throw.
    for (const auto& [key, value] : complete.items()) {
        if (key == "minimumSDKVersion") continue;
        auto missing = sampleMetadata().toJSON();
        missing.erase(key);
        EXPECT_THROW(BasicSwiftLibraryBuildMetadata::fromJSON(missing), BasicJSONCodingError) << key;
        auto wrongType = sampleMetadata().toJSON();
        wrongType[key] = value.is_string() ? nlohmann::json(true) : nlohmann::json("text");
        EXPECT_THROW(BasicSwiftLibraryBuildMetadata::fromJSON(wrongType), BasicJSONCodingError) << key;
    }
    // Empty text, null, an array, a truncated object and 5000 nested brackets must all raise
    // BasicJSONCodingError rather than some other exception type.
    for (const std::string& bad :
         std::vector<std::string>{"", "null", "[]", "{\"formatVersion\":1", std::string(5000, '[')})
        EXPECT_THROW(BasicSwiftLibraryBuildMetadata::decode(bad), BasicJSONCodingError) << bad;
}

TEST(SwiftLibraryBuildMetadataTests, ArchitectureIsTheMachineNameOfUname)
{
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    // The architecture must equal uname's machine field exactly.
    EXPECT_EQ(BasicSwiftLibraryBuildMetadata::machineArchitecture(), names.machine);
    EXPECT_FALSE(BasicSwiftLibraryBuildMetadata::machineArchitecture().empty());
}

// intelliSenseManifest sets formatVersion to 1 and copies name, version and entries. A missing
// author stays absent, but a missing summary becomes an empty string.
TEST(SwiftLibraryBuildMetadataTests, ParseResultDictionaryCarriesManifestIdentityAndEntries)
{
    auto manifest = BasicSwiftLibraryManifest::decode(
        R"({"name":"Geometry","version":"1.2.0","namespace":"Geometry","product":"GeoLib","providerType":"GeoProvider"})");
    const BasicLibraryEntry entry("Geometry", "Area", "Area(width, height)", "", "method", std::nullopt,
                                  BasicLibraryExecutionStatus::documentationOnly);
    const BasicSwiftLibraryParseResult plain(manifest, "/p/Geometry.swlib", {"/p/Geometry.swlib/Sources/A.swift"},
                                             {entry}, "1 member");
    const auto dictionary = plain.intelliSenseManifest();
    EXPECT_EQ(dictionary.formatVersion, 1);
    EXPECT_EQ(dictionary.name, "Geometry");
    EXPECT_EQ(dictionary.version, "1.2.0");
    EXPECT_FALSE(dictionary.author.has_value());
    EXPECT_EQ(dictionary.summary, std::optional<std::string>(""));
    EXPECT_EQ(dictionary.entries, std::vector<BasicLibraryEntry>{entry});

    manifest.author = "Ada";
    manifest.summary = "Shapes";
    // Once author and summary are set on the manifest, both carry over unchanged.
    const auto authored = BasicSwiftLibraryParseResult(manifest, "/p", {}, {}, "").intelliSenseManifest();
    EXPECT_EQ(authored.author, std::optional<std::string>("Ada"));
    EXPECT_EQ(authored.summary, std::optional<std::string>("Shapes"));
}

} // namespace
