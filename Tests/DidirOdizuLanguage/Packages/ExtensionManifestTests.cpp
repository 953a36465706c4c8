/*
 * Checks executable extension manifests in three stages: the field rules in validate(), the
 * seven-key JSON coding, and load(), which reads a file, decodes it and then validates it. Each
 * validation case starts from one valid manifest, changes some fields and compares the error text,
 * where an empty string means no error. A temporary folder fixture gives load() real files.
 * Together the tests fix which kind of error comes first when several faults exist at once.
 */
#include "Core/BasicExtensionError.hpp"
#include "Packages/BasicExecutableExtensionManifest.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <unistd.h>

namespace {

// Baseline manifest that every case copies and alters; the "valid" case below checks that it
// passes validate() unchanged.
BasicExecutableExtensionManifest validManifest()
{
    return {1, "Weather Tools", "1.2.0", "Weather", "WeatherKit.Provider", "1.0", "Forecasts for programs"};
}

// Returns the validation error text, or an empty string when validate() throws nothing, so every
// expected message of "" means the manifest is accepted. Any other exception type propagates and
// fails the calling test.
std::string validationMessage(const BasicExecutableExtensionManifest& manifest)
{
    try {
        manifest.validate();
    } catch (const BasicExtensionError& error) {
        return error.what();
    }
    return "";
}

class ManifestFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the trailing XXXXXX in place, so the pattern must be a writable
        // array, not a string literal.
        char pattern[] = "/tmp/orv-manifest-XXXXXX";
        // A fatal assertion in SetUp stops the test before it runs with an empty folder.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    // Removes the whole temporary folder and everything write() put in it.
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Every call writes to the same file name, so each call replaces the previous contents. Binary
    // mode keeps the bytes exactly as given.
    std::filesystem::path write(const std::string& contents)
    {
        const auto path = folder_ / "extension.json";
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    std::filesystem::path folder_;
};

// Validation checks the format version first, then the namespace, then the name and provider type,
// which share one message. The namespace is not trimmed, while the name is trimmed before its
// emptiness check. The version, minimum version and summary fields are never examined.
TEST(ExtensionManifestValidation, RulesInOrder)
{
    const char* nameOrType = "An extension needs a name and a valid Swift provider type.";
    const struct {
        const char* label;
        void (*change)(BasicExecutableExtensionManifest&);
        const char* message;
    } cases[] = {
        {"valid", [](BasicExecutableExtensionManifest&) {}, ""},
        {"version 2 wins over every other fault",
         [](BasicExecutableExtensionManifest& m) {
             m.formatVersion = 2;
             m.namespaceName = "9 bad";
             m.name = "";
             m.providerType = ".";
         },
         "Unsupported executable extension manifest version 2."},
        {"version 0", [](BasicExecutableExtensionManifest& m) { m.formatVersion = 0; },
         "Unsupported executable extension manifest version 0."},
        {"namespace is not trimmed", [](BasicExecutableExtensionManifest& m) { m.namespaceName = " Weather"; },
         "Invalid extension namespace ' Weather'."},
        {"namespace with a dot", [](BasicExecutableExtensionManifest& m) { m.namespaceName = "A.B"; },
         "Invalid extension namespace 'A.B'."},
        {"namespace empty", [](BasicExecutableExtensionManifest& m) { m.namespaceName = ""; },
         "Invalid extension namespace ''."},
        {"namespace fault before name fault",
         [](BasicExecutableExtensionManifest& m) {
             m.namespaceName = "1x";
             m.name = " ";
         },
         "Invalid extension namespace '1x'."},
        {"name with spaces around", [](BasicExecutableExtensionManifest& m) { m.name = "  Tools \n"; }, ""},
        {"name only spaces", [](BasicExecutableExtensionManifest& m) { m.name = " \t "; }, nameOrType},
        {"name empty", [](BasicExecutableExtensionManifest& m) { m.name = ""; }, nameOrType},
        {"type begins with a digit", [](BasicExecutableExtensionManifest& m) { m.providerType = "1Provider"; },
         nameOrType},
        {"type begins with a dot", [](BasicExecutableExtensionManifest& m) { m.providerType = ".Provider"; },
         nameOrType},
        {"type empty", [](BasicExecutableExtensionManifest& m) { m.providerType = ""; }, nameOrType},
        {"type with a hyphen", [](BasicExecutableExtensionManifest& m) { m.providerType = "My-Provider"; }, nameOrType},
        {"type plain", [](BasicExecutableExtensionManifest& m) { m.providerType = "_Provider2"; }, ""},
        {"unexamined fields empty",
         [](BasicExecutableExtensionManifest& m) {
             m.version = "";
             m.minimumOrvantaVersion = "";
             m.summary = "";
         },
         ""},
    };
    // Each case starts from a fresh copy, so no change carries over into the next case.
    for (const auto& c : cases) {
        BasicExecutableExtensionManifest manifest = validManifest();
        c.change(manifest);
        // The label is printed only when a case fails, to show which row broke.
        EXPECT_EQ(validationMessage(manifest), c.message) << c.label;
    }
}

// The JSON key for the namespace is "namespace", and formatVersion is stored as a number.
TEST(ExtensionManifestCoding, WritesSevenKeysAndReadsThemBack)
{
    const BasicExecutableExtensionManifest manifest = validManifest();
    const nlohmann::json json = manifest.toJSON();
    EXPECT_EQ(json.size(), 7u);
    EXPECT_EQ(json.at("namespace"), "Weather");
    EXPECT_EQ(json.at("formatVersion"), 1);
    EXPECT_EQ(BasicExecutableExtensionManifest::fromJSON(json), manifest);

    BasicExecutableExtensionManifest changed = manifest;
    changed.summary = "Other";
    // Equality compares the summary too, not only the identifying fields.
    EXPECT_FALSE(changed == manifest);
    changed = manifest;
    changed.name = "Caf\xc3\xa9";
    BasicExecutableExtensionManifest equivalent = manifest;
    equivalent.name = "Cafe\xcc\x81";
    // These two names differ byte for byte yet compare equal, so operator== does not compare name
    // bytes directly.
    EXPECT_TRUE(changed == equivalent);
}

// A string value is swapped for a number and any other value for a string, so every key's type is
// checked as well as its presence.
TEST(ExtensionManifestCoding, EveryKeyIsRequiredWithItsType)
{
    const nlohmann::json complete = validManifest().toJSON();
    for (const auto& [key, value] : complete.items()) {
        nlohmann::json missing = complete;
        missing.erase(key);
        EXPECT_THROW(BasicExecutableExtensionManifest::fromJSON(missing), nlohmann::json::exception) << key;
        nlohmann::json wrongType = complete;
        wrongType[key] = value.is_string() ? nlohmann::json(5) : nlohmann::json("1");
        EXPECT_THROW(BasicExecutableExtensionManifest::fromJSON(wrongType), nlohmann::json::exception) << key;
    }
    nlohmann::json fraction = complete;
    fraction["formatVersion"] = 1.5;
    // A whole number is required: 1.5 is rejected instead of being truncated to 1.
    EXPECT_THROW(BasicExecutableExtensionManifest::fromJSON(fraction), nlohmann::json::exception);
    nlohmann::json extra = complete;
    extra["homepage"] = "ignored";
    // Unknown keys are ignored, and the result equals the plain valid manifest.
    EXPECT_EQ(BasicExecutableExtensionManifest::fromJSON(extra), validManifest());
    EXPECT_THROW(BasicExecutableExtensionManifest::fromJSON(nlohmann::json::array()), nlohmann::json::exception);
}

// Errors surface in this order: a missing file gives a filesystem error, bad JSON or a missing key
// gives a JSON exception, and only a fully decoded manifest reaches validation, which throws
// BasicExtensionError.
TEST_F(ManifestFiles, LoadReportsFileDecodingAndValidationErrorsInThatOrder)
{
    EXPECT_EQ(BasicExecutableExtensionManifest::load(write(validManifest().toJSON().dump())), validManifest());

    EXPECT_THROW(BasicExecutableExtensionManifest::load(folder_ / "absent.json"), std::filesystem::filesystem_error);
    EXPECT_THROW(BasicExecutableExtensionManifest::load(write("{ not json")), nlohmann::json::exception);

    nlohmann::json withoutMinimum = validManifest().toJSON();
    withoutMinimum.erase("minimumOrvantaVersion");
    EXPECT_THROW(BasicExecutableExtensionManifest::load(write(withoutMinimum.dump())), nlohmann::json::exception);

    nlohmann::json version2 = validManifest().toJSON();
    version2["formatVersion"] = 2;
    try {
        BasicExecutableExtensionManifest::load(write(version2.dump()));
        // Reached only if load() returned normally, which must not happen for version 2.
        FAIL();
    } catch (const BasicExtensionError& error) {
        // The error carries a kind and the rejected version number, as well as its message.
        EXPECT_EQ(error.kind(), BasicExtensionError::Kind::unsupportedManifestVersion);
        EXPECT_EQ(error.version(), 2);
        EXPECT_STREQ(error.what(), "Unsupported executable extension manifest version 2.");
    }
}

} // namespace
