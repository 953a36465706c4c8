/*
 * Checks how the version texts are formed. A build number that parses wholly as a signed 64-bit
 * integer is zero-padded to three characters after "b", and a minus sign counts as one of the
 * three, so "-5" gives "b-05". Any other build number gets the label of the fallback 122. Values
 * come from CFBundleShortVersionString and CFBundleVersion, with 0.8.0 and 122 used when an entry
 * is missing or not text. The display version is "v", then the marketing version, the label and
 * "-P".
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "Foundation/BasicOrvantaVersion.hpp"

namespace {

TEST(VersionTests, BuildLabelPadsToThreeDigitsAndFallsBackOnNonIntegers)
{
    struct Case {
        const char* buildNumber;
        const char* label;
    };
    // A leading "+" is dropped and leading zeros collapse, so "007" gives b007. Numbers longer
    // than three digits are kept whole. Surrounding spaces, a lone sign, doubled signs and 2^63
    // all fail to parse.
    const Case cases[] = {
        {"7", "b007"},
        {"0", "b000"},
        {"42", "b042"},
        {"122", "b122"},
        {"1234", "b1234"},
        {"+7", "b007"},
        {"-5", "b-05"},
        {"007", "b007"},
        {"9223372036854775807", "b9223372036854775807"},
        // Not a whole number that fits 64 bits: the fallback build number decides.
        {"12a", "b122"},
        {"1.2", "b122"},
        {"", "b122"},
        {" 7", "b122"},
        {"7 ", "b122"},
        {"+", "b122"},
        {"-", "b122"},
        {"+-7", "b122"},
        {"++7", "b122"},
        {"9223372036854775808", "b122"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BasicOrvantaVersion::buildLabel(c.buildNumber), c.label) << c.buildNumber;
    }
}

TEST(VersionTests, MissingValuesTakeTheFallbacks)
{
    BasicOrvantaVersion::Values values = BasicOrvantaVersion::Values::fromJSON(nlohmann::json::object());
    EXPECT_EQ(values.marketingVersion(), "0.8.0");
    EXPECT_EQ(values.buildNumber(), "122");
    EXPECT_EQ(values.buildLabel(), "b122");
    EXPECT_EQ(values.displayVersion(), "v0.8.0b122-P");
    EXPECT_EQ(values.displayName(), "Orvanta v0.8.0b122-P");
}

TEST(VersionTests, DisplayFormsUseTheGivenValues)
{
    auto info = nlohmann::json{{"CFBundleShortVersionString", "2.3.1"}, {"CFBundleVersion", "7"}};
    BasicOrvantaVersion::Values values = BasicOrvantaVersion::Values::fromJSON(info);
    EXPECT_EQ(values.marketingVersion(), "2.3.1");
    EXPECT_EQ(values.buildNumber(), "7");
    EXPECT_EQ(values.buildLabel(), "b007");
    EXPECT_EQ(values.displayVersion(), "v2.3.1b007-P");
    EXPECT_EQ(values.displayName(), "Orvanta v2.3.1b007-P");
}

TEST(VersionTests, ValuesThatAreNotTextsAreIgnored)
{
    auto info = nlohmann::json{{"CFBundleShortVersionString", 2.5}, {"CFBundleVersion", 7}};
    BasicOrvantaVersion::Values values = BasicOrvantaVersion::Values::fromJSON(info);
    EXPECT_EQ(values.marketingVersion(), "0.8.0");
    EXPECT_EQ(values.buildNumber(), "122");

    // A value that is a text but not a number keeps its text; only the label falls back.
    values = BasicOrvantaVersion::Values::fromJSON(nlohmann::json{{"CFBundleVersion", "12a"}});
    EXPECT_EQ(values.buildNumber(), "12a");
    EXPECT_EQ(values.displayVersion(), "v0.8.0b122-P");

    // A JSON array instead of an object also yields only fallbacks.
    EXPECT_EQ(BasicOrvantaVersion::Values::fromJSON(nlohmann::json::array()).displayName(), "Orvanta v0.8.0b122-P");
}

TEST(VersionTests, RunningBuildAgreesWithItsOwnParts)
{
    const std::string display = BasicOrvantaVersion::displayVersion();
    EXPECT_EQ(display, "v" + BasicOrvantaVersion::marketingVersion() + BasicOrvantaVersion::buildLabel() + "-P");
    EXPECT_EQ(BasicOrvantaVersion::displayName(), "Orvanta " + display);
    // The label built into the program must match the label computed from its own build number.
    EXPECT_EQ(BasicOrvantaVersion::buildLabel(), BasicOrvantaVersion::buildLabel(BasicOrvantaVersion::buildNumber()));
    EXPECT_FALSE(BasicOrvantaVersion::marketingVersion().empty());
}

} // namespace
