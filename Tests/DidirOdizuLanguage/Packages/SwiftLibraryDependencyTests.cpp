/*
 * Tests validation and JSON coding of Swift library dependency declarations. validate checks the
 * name first and then the requirement text, throwing BasicSwiftLibraryError with case
 * invalidManifest and a message that quotes the offending value. fromJSON reads fields without
 * validating them, so a declaration can be decoded first and checked later. id gives the lowercase
 * identity that dependencies are compared by.
 */
#include "Packages/BasicJSONCodingError.hpp"
#include "Packages/BasicSwiftLibraryDependency.hpp"
#include "Packages/BasicSwiftLibraryError.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Returns an empty string when validate passes, and otherwise its message after checking the error
// case, so each row compares a single string.
std::string validationMessage(const BasicSwiftLibraryDependency& dependency)
{
    try {
        dependency.validate();
    } catch (const BasicSwiftLibraryError& error) {
        EXPECT_EQ(error.errorCase(), BasicSwiftLibraryError::Case::invalidManifest);
        return error.what();
    }
    return "";
}

TEST(SwiftLibraryDependencyTests, NamesFollowTheNamePattern)
{
    // Valid names start with a letter or digit and may go on with letters, digits, dots, dashes
    // and underscores.
    EXPECT_EQ(validationMessage({"Shapes.Core-2", "exact:1.0.0"}), "");
    EXPECT_EQ(validationMessage({"9lives_x", "exact:1.0.0"}), "");
    // A leading dash or underscore, a space, a slash, an empty name or two trailing newlines are
    // all rejected.
    for (const char* name : {"-Shapes", "", "My Lib", "_x", "Lib\n\n", "Lib/x"})
        EXPECT_EQ(validationMessage({name, "exact:1.0.0"}), std::string("Invalid dependency name '") + name + "'.")
            << name;
    // A name that fails is reported before its requirement.
    EXPECT_EQ(validationMessage({"-bad", "nonsense"}), "Invalid dependency name '-bad'.");
    // The end anchor allows one line break that ends the text.
    EXPECT_EQ(validationMessage({"Lib\n", "exact:1.0.0"}), "");
}

// Requirements are exact, from, range, branch, revision or path, and the prefix is case-sensitive.
// Versions have three numeric parts, and leading zeros are allowed. A range uses "..<", with no
// ordering check between its bounds. A branch needs non-empty text without spaces. A path must end
// in .swlib after a non-empty stem and may contain spaces.
TEST(SwiftLibraryDependencyTests, RequirementsFollowTheGrammar)
{
    for (const char* requirement :
         {"exact:1.2.0", "from:0.0.1-beta.2", "from:1.0.0+build.7", "range:1.0.0..<2.0.0", "range:2.0.0..<1.0.0",
          "branch:feature/x", "revision:abc123", "path:Local/My Lib.swlib", "exact:01.02.003", "exact:1.2.0\n"})
        EXPECT_EQ(validationMessage({"Dep", requirement}), "") << requirement;
    // Extra text before or after the value, two trailing newlines, a pre-release inside a range,
    // or an empty value all make the requirement unsupported.
    for (const char* requirement : {"1.2.0", "from:1.2", "Exact:1.2.0", "range:1.0.0...2.0.0",
                                    "range:1.0.0-beta..<2.0.0", "branch:", "branch:a b", "path:.swlib", " exact:1.2.0",
                                    "exact:1.0.0-beta+build", "", "path:x.swlib\nmore", "exact:1.2.0\n\n"})
        EXPECT_EQ(validationMessage({"Dep", requirement}),
                  std::string("Dependency 'Dep' has unsupported requirement '") + requirement + "'.")
            << requirement;
}

// source is written only when present and kept exactly, spaces included; decoding gives an equal
// dependency in both cases.
TEST(SwiftLibraryDependencyTests, JSONRoundTripWritesSourceOnlyWhenPresent)
{
    const BasicSwiftLibraryDependency withoutSource("Shapes", "from:1.0.0");
    const auto written = withoutSource.toJSON();
    EXPECT_FALSE(written.contains("source"));
    EXPECT_EQ(BasicSwiftLibraryDependency::fromJSON(written), withoutSource);

    const BasicSwiftLibraryDependency withSource("Shapes", "path:../Shapes.swlib", " registry: main ");
    EXPECT_EQ(withSource.toJSON()["source"], " registry: main ");
    EXPECT_EQ(BasicSwiftLibraryDependency::fromJSON(withSource.toJSON()), withSource);

    // A JSON null source reads as absent, and unknown keys are ignored.
    const auto nullSource = BasicSwiftLibraryDependency::fromJSON(
        nlohmann::json::parse(R"({"name":"A","requirement":"bad","source":null,"other":1})"));
    EXPECT_EQ(nullSource, BasicSwiftLibraryDependency("A", "bad")); // reading does not validate
}

TEST(SwiftLibraryDependencyTests, MalformedJSONFailsToDecode)
{
    // name and requirement must be strings, source must be a string or null, and a non-object
    // fails.
    for (const char* bad : {R"({"requirement":"exact:1.0.0"})", R"({"name":"A"})", R"({"name":1,"requirement":"x"})",
                            R"({"name":"A","requirement":"x","source":3})", R"(["A"])"})
        EXPECT_THROW(BasicSwiftLibraryDependency::fromJSON(nlohmann::json::parse(bad)), BasicJSONCodingError) << bad;
}

TEST(SwiftLibraryDependencyTests, IdentityIsTheLowerCasedName)
{
    // id lowercases the name, so dependencies differing only in case share an identity whatever
    // their requirements.
    EXPECT_EQ(BasicSwiftLibraryDependency("Shapes.Core", "exact:1.0.0").id(), "shapes.core");
    EXPECT_EQ(BasicSwiftLibraryDependency("FOO", "x").id(), BasicSwiftLibraryDependency("foo", "y").id());
}

} // namespace
