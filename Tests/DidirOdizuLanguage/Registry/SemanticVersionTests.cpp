/*
 * Tests the semantic version helpers. isValid is checked against a grammar table, and compare
 * against an ordering table and against Python's semver package on generated pairs.
 * ORVRegistryRequirement::satisfies is checked against requirement strings. compare returns -1, 0
 * or 1, and for invalid versions it falls back to comparing the text.
 */
#include "Registry/ORVRegistryPackageStore/ORVRegistrySemanticVersion.hpp"
#include "RegistryTestServer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using ORVRegistrySemanticVersion::compare;
using ORVRegistrySemanticVersion::isValid;

TEST(RegistrySemanticVersion, ValidatesTheGrammar)
{
    // A leading zero is accepted in a pre-release identifier ("01") but not in the core numbers.
    // Core numbers too large for 64 bits are still valid.
    const char* valid[] = {
        "0.0.0",    "1.2.3",       "10.20.30",      "1.0.0-alpha",        "1.0.0-alpha.1", "1.0.0-01",
        "1.0.0--1", "1.0.0-a-b.c", "1.0.0+build.7", "1.0.0-rc.1+build.5", "1.0.0+001",     "999999999999999999999.0.0"};
    // Rejected: a missing or extra core part, a leading zero in the core, a "v" prefix,
    // surrounding whitespace or a newline, empty identifiers, a second "+", and characters other
    // than ASCII letters, digits and hyphens.
    const char* invalid[] = {"",          "1.0",       "1.0.0.0",        "01.0.0", "1.01.0",     "1.0.00",   "v1.0.0",
                             " 1.0.0",    "1.0.0 ",    "1.0.0\n",        "1.0.0-", "1.0.0-a..b", "1.0.0-a.", "1.0.0+",
                             "1.0.0+a+b", "1.0.0-a_b", "1.0.0-\xC3\xA9", "1..0",   "1.0.0-+x"};
    for (const char* text : valid) EXPECT_TRUE(isValid(text)) << text;
    for (const char* text : invalid) EXPECT_FALSE(isValid(text)) << text;
}

TEST(RegistrySemanticVersion, ComparesByTheOrderingTable)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Build metadata is ignored, and a pre-release ranks below its release. Numeric identifiers
    // compare by value, so beta.2 is below beta.11. Letters compare by byte, so "RC" ranks below
    // "rc", and an alphanumeric identifier ranks above a numeric one. Invalid texts compare as
    // text, so "01.0.0" ranks below "1.0.0" because "0" sorts before "1".
    const Case cases[] = {
        {"1.0.0", "1.0.0+build.7", 0},
        {"1.0.0-alpha", "1.0.0", -1},
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
        {"1.0.0-beta.2", "1.0.0-beta.11", -1},
        {"1.9.0", "1.10.0", -1},
        {"1.0.0-RC.1", "1.0.0-rc.1", -1},
        {"1.0", "1.0.0", -1}, // invalid: plain text
        {"1.0.0.0", "1.0.0", 1},
        {"01.0.0", "1.0.0", -1},
        {"2.0.0", "10.0.0", -1},
        {"1.0.0--1", "1.0.0-0", -1}, // "-1" is a numeric identifier
        {"1.0.0-01", "1.0.0-1", 1}, // equal values, different text: 1 both ways
        {"1.0.0-1", "1.0.0-01", 1},
        {"1.0.0-a", "1.0.0-1", 1},
        {"caf\xC3\xA9", "cafe\xCC\x81", 0}, // invalid texts compare after NFC
        {"abc", "abd", -1},
    };
    for (const auto& [a, b, expected] : cases) EXPECT_EQ(compare(a, b), expected) << a << " vs " << b;
}

TEST(RegistrySemanticVersion, SatisfiesTheRequirementTable)
{
    struct Case {
        const char* version;
        const char* requirement;
        bool expected;
    };
    // from:1.2.0 accepts 1.2.0 up to, but not including, 2.0.0. A pre-release of 2.0.0 ranks below
    // 2.0.0 and so is inside. Under major 0 the bound is still 1.0.0. range: is half-open with
    // "..<", while the three-dot form and a reversed range match nothing. exact: compares the
    // whole text, build part included. Prefixes are case sensitive, and branch: and path: never
    // match. A major at the largest signed 64-bit value must still match without its bound
    // wrapping around.
    const Case cases[] = {
        {"1.2.0", "from:1.2.0", true},
        {"1.9.9", "from:1.2.0", true},
        {"1.1.9", "from:1.2.0", false},
        {"2.0.0", "from:1.2.0", false},
        {"2.0.0-beta.1", "from:1.2.0", true},
        {"0.9.1", "from:0.3.0", true},
        {"1.0.0", "from:0.3.0", false},
        {"1.0.0", "range:1.0.0..<1.5.0", true},
        {"1.5.0", "range:1.0.0..<1.5.0", false},
        {"1.2.0", "range:1.0.0...1.5.0", false},
        {"1.2.0", "range:1.5.0..<1.0.0", false},
        {"1.0.0", "exact:1.0.0", true},
        {"1.2.3+build.5", "exact:1.2.3", false},
        {"1.0.0", "EXACT:1.0.0", false},
        {"1.0.0", "branch:main", false},
        {"1.0.0", "path:Other.swlib", false},
        {"1.0.0", "exact:1.0", false},
        {"1.0", "from:1.0.0", false},
        {"1.0.0", "exact:", false},
        {"1.0.0", ":1.0.0", false},
        {"1.0.0", "1.0.0", false},
        {"1.0.0", "", false},
        {"9223372036854775807.1.0", "from:9223372036854775807.0.0", true},
    };
    for (const auto& [version, requirement, expected] : cases)
        EXPECT_EQ(ORVRegistryRequirement::satisfies(version, requirement), expected) << version << " " << requirement;
}

TEST(RegistrySemanticVersion, AgreesWithPythonSemverOnRandomVersions)
{
    // Uses a fixed interpreter path; any output other than "ok" skips the test.
    const std::string probe = RegistryTesting::capture({"/usr/bin/python3", "-c", "import semver; print('ok')"});
    if (probe != "ok\n") GTEST_SKIP() << "python3-semver is not installed";
    std::mt19937 random(2026);
    // Mostly 0 to 2, with one in four up to 999, so equal and nearby values are common.
    const auto number = [&] { return std::to_string(random() % 4 == 0 ? random() % 1000 : random() % 3); };
    // Half numeric; the other half start with one of abcXYZ, then add up to two characters that
    // may include a hyphen. No word identifier starts with a hyphen.
    const auto identifier = [&]() -> std::string {
        if (random() % 2) return number();
        // Seven usable characters; random() % 7 never reaches the closing NUL.
        static const char letters[] = "abcXYZ-";
        std::string text(1, "abcXYZ"[random() % 6]);
        for (unsigned i = random() % 3; i > 0; --i) text += letters[random() % 7];
        return text;
    };
    const auto version = [&] {
        std::string text = number() + "." + number() + "." + number();
        if (random() % 2) {
            text += "-" + identifier();
            for (unsigned i = random() % 3; i > 0; --i) text += "." + identifier();
        }
        if (random() % 4 == 0) text += "+" + identifier();
        return text;
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string input;
    for (int i = 0; i < 2000; ++i) {
        auto a = version();
        // One pair in five compares a version with itself.
        auto b = random() % 5 == 0 ? a : version();
        ASSERT_TRUE(isValid(a)) << a;
        // One space-separated pair per line, answered by one integer per line in the same order.
        input += a + " " + b + "\n";
        pairs.emplace_back(std::move(a), std::move(b));
    }
    std::istringstream answers(RegistryTesting::capture(
        {"/usr/bin/python3", "-c",
         "import sys, semver\nfor line in sys.stdin:\n    a, b = line.split()\n    print(semver.compare(a, b))\n"},
        input));
    for (const auto& [a, b] : pairs) {
        // 2 is outside compare's range, so a failed read can't pass by accident.
        int expected = 2;
        ASSERT_TRUE(answers >> expected);
        EXPECT_EQ(compare(a, b), expected) << a << " vs " << b;
    }
}
