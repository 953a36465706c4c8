/*
 * Tests the text members, which count and cut UTF-8 text by user-perceived characters rather than
 * bytes. A BasicTextCharacterIndex built over a text is passed together with that text to the
 * cutting members. These take 1-based positions as doubles and clamp or reject fractional,
 * out-of-range and non-finite values. A cache reuses one index per text, and a BasicValue text
 * keeps its own index, which must follow in-place appends. Matching members only accept whole
 * characters and compare under canonical equivalence, and case conversion uses full mappings.
 */
#include "Core/BasicRuntime.hpp"
#include "Library/BasicTextMembers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace std::string_literals;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

const std::string flag = "\U0001F1E9\U0001F1EA"; // one flag: two regional indicators
const std::string eAcute = "e\u0301"; // e + combining acute
const std::string precomposedE = "\u00E9";
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // one ZWJ sequence

// Each helper builds a fresh index over the exact text it cuts, because the members rely on text
// and index describing the same bytes.
std::string sub(const std::string& text, double start, double length)
{
    const BasicTextCharacterIndex characters(text);
    return std::string(BasicTextMembers::subText(text, characters, start, length));
}

std::string subToEnd(const std::string& text, double start)
{
    const BasicTextCharacterIndex characters(text);
    return std::string(BasicTextMembers::subTextToEnd(text, characters, start));
}

std::string characterAt(const std::string& text, double position)
{
    const BasicTextCharacterIndex characters(text);
    return std::string(BasicTextMembers::characterAt(text, characters, position));
}

double code(const std::string& text, double position)
{
    const BasicTextCharacterIndex characters(text);
    return BasicTextMembers::characterCode(text, characters, position);
}

TEST(TextMembersTests, CharacterIndexCountsUserPerceivedCharacters)
{
    struct Case {
        std::string text;
        std::size_t count;
        bool bytewise;
    };
    // bytewise is true only when each character is one byte, so byte and character offsets agree.
    // CR LF forms one character and clears it, while a lone CR or LF does not.
    const Case cases[] = {
        {"", 0, true},
        {"hello", 5, true},
        {"a\r\nb", 3, false}, // CR LF is one character
        {"a\rb\n", 4, true},
        {flag, 1, false},
        {eAcute, 1, false},
        {family + "x", 2, false},
        {"caf" + precomposedE, 4, false},
    };
    for (const auto& c : cases) {
        const BasicTextCharacterIndex characters(c.text);
        EXPECT_EQ(characters.characterCount(), c.count) << c.text;
        EXPECT_EQ(characters.isBytewise(), c.bytewise) << c.text;
        // byteOffset(count) is the end of the text, and any count past it clamps to the text size
        // rather than failing.
        EXPECT_EQ(characters.byteOffset(c.count), c.text.size()) << c.text;
        EXPECT_EQ(characters.byteOffset(c.count + 100), c.text.size()) << c.text;
    }
}

TEST(TextMembersTests, IndexCacheBuildsOnceAndCopiesStartEmpty)
{
    const std::string text = "x" + eAcute + "y";
    BasicTextCharacterIndexCache cache;
    const BasicTextCharacterIndex& first = cache.get(text);
    EXPECT_EQ(&cache.get(text), &first);
    EXPECT_EQ(first.characterCount(), 3u);
    // A copy of a cache starts empty, so copy.get("ab") builds an index of its own instead of
    // returning the one for text.
    BasicTextCharacterIndexCache copy(cache);
    EXPECT_EQ(copy.get("ab").characterCount(), 2u);
    // reset drops the stored index, so "abcd" is counted afresh.
    cache.reset();
    EXPECT_EQ(cache.get("abcd").characterCount(), 4u);
}

TEST(TextMembersTests, SubTextClampsStartAndLength)
{
    struct Case {
        std::string text;
        double start, length;
        std::string expected;
    };
    // A start below 1, or NaN, acts as 1 without shortening the length, so -2.5 with length 3
    // gives "hel". Start and length are truncated (2.9 and 2.9 give "el"), and the end clamps to
    // the text ("lo"). A negative or NaN length gives nothing. Infinite and huge values up to
    // 9.2e18 cut without overflow, and positions count whole characters, so a flag or CR LF comes
    // out whole.
    const Case cases[] = {
        {"hello", 0, 2, "he"},
        {"hello", 4, 10, "lo"},
        {"hello", 6, 1, ""},
        {"hello", 2, -1, ""},
        {"hello", 2.9, 2.9, "el"},
        {"hello", -2.5, 3, "hel"},
        {"hello", nan, 2, "he"},
        {"hello", 2, nan, ""},
        {"hello", inf, 1, ""},
        {"hello", -inf, inf, "hello"},
        {"hello", 1e300, 1e300, ""},
        {"hello", 2, 1e300, "ello"},
        {"hello", 9223372036854775807.0, 9223372036854775807.0, ""},
        {"a" + flag + "b", 2, 1, flag},
        {eAcute + eAcute + "x", 2, 2, eAcute + "x"},
        {"a\r\nb", 2, 1, "\r\n"},
        {""s, 1, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sub(c.text, c.start, c.length), c.expected) << c.text << " from " << c.start << " for " << c.length;
}

TEST(TextMembersTests, SubTextToEndDropsTheLeadingCharacters)
{
    struct Case {
        std::string text;
        double start;
        std::string expected;
    };
    // The same start rules hold: below 1, NaN or -inf returns the whole text, past the end returns
    // "", and 5.99 truncates to 5.
    const Case cases[] = {
        {"hello", 3, "llo"},      {"hello", -2, "hello"},  {"hello", 9, ""},
        {"hello", 5.99, "o"},     {"hello", nan, "hello"}, {"hello", inf, ""},
        {"hello", -inf, "hello"}, {flag + "z", 2, "z"},    {"\u00DF" + eAcute + "q", 2, eAcute + "q"},
    };
    for (const auto& c : cases) EXPECT_EQ(subToEnd(c.text, c.start), c.expected) << c.text << " from " << c.start;
}

TEST(TextMembersTests, CharacterAtAndCharacterCodeUseOneBasedPositions)
{
    struct Case {
        std::string text;
        double position;
        std::string character;
        double code;
    };
    // Positions truncate (1.9 reads the first character). Zero, negative, NaN, infinite and
    // past-the-end positions give "" and code 0. The code is the first scalar of the character:
    // 101 for e plus acute, 0x1F1E9 for the flag. An embedded NUL gives the NUL character with
    // code 0, the same code as an out-of-range position.
    const Case cases[] = {
        {"hello", 2, "e", 101},   {"hello", 0, "", 0},      {"hello", 6, "", 0},   {"hello", 1.9, "h", 104},
        {"hello", -0.5, "", 0},   {"hello", nan, "", 0},    {"hello", inf, "", 0}, {"A", 1, "A", 65},
        {"A", 2, "", 0},          {eAcute, 1, eAcute, 101}, // first scalar of the character
        {flag, 1, flag, 0x1F1E9}, {"\0x"s, 1, "\0"s, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(characterAt(c.text, c.position), c.character) << c.text << " @ " << c.position;
        EXPECT_EQ(code(c.text, c.position), c.code) << c.text << " @ " << c.position;
    }
}

TEST(TextMembersTests, CharacterFromCodeRejectsNonScalars)
{
    struct Case {
        double code;
        std::string expected;
    };
    // The range is checked before truncation. Codes from 0 through 0x10FFFF are accepted, except
    // the surrogates 55296..57343, and fractions truncate (65.9 gives "A"). Yet -0.5 and 1114111.5
    // give "", although they would truncate into range, as do non-finite and larger values.
    const Case cases[] = {
        {65, "A"},
        {65.9, "A"},
        {0, "\0"s},
        {0.7, "\0"s},
        {0x1F600, "\U0001F600"},
        {1114111, "\U0010FFFF"},
        {55295, "\uD7FF"},
        {57344, "\uE000"},
        {-1, ""},
        {-0.5, ""},
        {55296, ""},
        {57343, ""},
        {56000.5, ""},
        {1114112, ""},
        {1114111.5, ""},
        {nan, ""},
        {inf, ""},
        {-inf, ""},
        {1e300, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BasicTextMembers::characterFromCode(c.code), c.expected) << c.code;
    // Code 0 yields a one-byte string holding NUL, not an empty string.
    EXPECT_EQ(BasicTextMembers::characterFromCode(0).size(), 1u);
}

TEST(TextMembersTests, StartsAndEndsWithCompareWholeCharactersWithCanonicalEquivalence)
{
    struct Case {
        std::string text, part;
        bool starts, ends;
    };
    // An empty part matches both ends, even of empty text. The part must end on a character
    // boundary of the text, so "e" does not start e plus acute and "a\r" does not start "a\r\n".
    // The Kelvin sign equals K, and conjoining jamo L plus V match the syllable U+AC00, but not
    // when a final consonant makes a longer syllable. One regional indicator is not the whole
    // first flag.
    const Case cases[] = {
        {"abc", "", true, true},
        {"", "", true, true},
        {"", "a", false, false},
        {"abc", "a", true, false},
        {"abc", "A", false, false},
        {"abc", "abc", true, true},
        {"abc", "abcd", false, false},
        {"abc", "c", false, true},
        {"caf" + precomposedE, "caf" + eAcute, true, true}, // canonical equivalence both ways
        {"caf" + eAcute, "caf" + precomposedE, true, true},
        {eAcute + "x", "e", false, false}, // e is not the whole character
        {"x" + eAcute, eAcute, false, true},
        {"xe" + std::string("\u0301"), "xe", false, false},
        {"a\r\n", "a\r", false, false}, // CR alone is not the CR LF character
        {"\r\nb", "\n", false, false},
        {"\r\nb", "\r\n", true, false},
        {"\u212A"
         "elvin",
         "K", true, false}, // KELVIN SIGN is canonically K
        {flag + "!", flag, true, false},
        {"\u1100\u1161!", "\uAC00", true, false}, // conjoining jamo compose to one syllable
        {"\u1100\u1161\u11A8", "\uAC00", false, false}, // a longer syllable is another character
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", "\U0001F1E9", false, false},
    };
    for (const auto& c : cases) {
        const BasicTextCharacterIndex characters(c.text);
        EXPECT_EQ(BasicTextMembers::startsWith(c.text, characters, c.part), c.starts) << c.text << " / " << c.part;
        EXPECT_EQ(BasicTextMembers::endsWith(c.text, characters, c.part), c.ends) << c.text << " / " << c.part;
    }
}

TEST(TextMembersTests, IndexOfFindsTheFirstWholeCharacterOccurrence)
{
    struct Case {
        std::string text, search;
        std::int64_t position;
    };
    // indexOf gives the 1-based character position of the first match, or 0 when there is none,
    // including for an empty search or empty text. A match must start and end on character
    // boundaries and compares under canonical equivalence, so the e inside e plus acute is skipped
    // and the plain e at position 5 is found. Embedded NUL bytes match like any other. isSubText
    // is true exactly when the position is above 0, so the empty text is never a subtext.
    const Case cases[] = {
        {"banana", "an", 2},
        {"banana", "x", 0},
        {"banana", "", 0},
        {"", "", 0},
        {"", "a", 0},
        {"banana", "Banana", 0},
        {"banana", "banana!", 0},
        {flag + "ab", "b", 3},
        {"caf" + precomposedE + "!", eAcute + "!", 4},
        {"caf" + eAcute + "!", precomposedE, 4},
        {"caf" + eAcute, "e", 0}, // inside a character only
        {"caf" + eAcute + "e", "e", 5}, // the later whole e
        {"a\r\nb", "\n", 0},
        {"a\r\nb\n", "\n", 4},
        {"aaa" + std::string("\0", 1) + "b", std::string("\0b", 2), 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BasicTextMembers::indexOf(c.text, c.search), c.position) << c.text << " / " << c.search;
        EXPECT_EQ(BasicTextMembers::isSubText(c.text, c.search), c.position > 0) << c.text;
    }
}

TEST(TextMembersTests, CaseConversionUsesFullMappings)
{
    // With full mappings, ß uppercases to "SS" and İ lowercases to i plus a combining dot above,
    // so the result can be longer than the input.
    EXPECT_EQ(BasicTextMembers::upperCase("stra\u00DFe"), "STRASSE");
    EXPECT_EQ(BasicTextMembers::lowerCase("ABC\u00C9"), "abc\u00E9");
    EXPECT_EQ(BasicTextMembers::upperCase("i"), "I"); // no locale-specific dotted capital I
    EXPECT_EQ(BasicTextMembers::lowerCase("\u0130"), "i\u0307");
    const std::string upper = BasicTextMembers::upperCase("\u00DF");
    // "SS" counts as two characters, one more than the ß it came from.
    EXPECT_EQ(BasicTextCharacterIndex(upper).characterCount(), 2u);
}

TEST(TextMembersTests, IsLettersNeedsAlphabeticFirstScalars)
{
    struct Case {
        std::string text;
        bool letters;
    };
    // The first scalar of each character must be alphabetic. e plus acute passes through its e,
    // and the Roman numeral counts as alphabetic. The Arabic-Indic digit, the flag, a NUL byte and
    // empty text all fail.
    const Case cases[] = {
        {"", false},
        {"abc", true},
        {"ab1", false},
        {"a b", false},
        {"a.", false},
        {eAcute + "t" + eAcute, true},
        {"\u05D0\u4E2D\u0416", true},
        {"\u2160", true}, // Roman numeral I is alphabetic
        {"\u0663", false},
        {flag, false},
        {std::string("a\0", 2), false},
    };
    for (const auto& c : cases) EXPECT_EQ(BasicTextMembers::isLetters(c.text), c.letters) << c.text;
}

TEST(TextMembersTests, TextValueIndexFollowsInPlaceAppends)
{
    // A long text keeps one index until it changes; the dispatcher must never cut with a
    // stale one.
    std::string bytes;
    for (int i = 0; i < 20; ++i) bytes += eAcute;
    BasicValue text = BasicValue::text(bytes);
    const BasicTextCharacterIndex* first = text.textCharacterIndex();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->characterCount(), 20u);
    EXPECT_EQ(text.textCharacterIndex(), first);

    // The append changes the text in place to 20 e-acutes plus "a\r\nb", which is 23 characters
    // because CR LF is one. Every call below must therefore see an index rebuilt for the new
    // bytes.
    text.appendText("a\r\nb");
    BasicRuntime runtime;
    auto call = [&](const char* name, std::initializer_list<BasicValue> arguments) {
        return runtime.invoke(name, arguments).stringValue();
    };
    EXPECT_EQ(call("Text.GetLength", {text}), "23");
    // Characters 21 and 22 are "a" and CR LF, so a cut of two takes "a\r\n" whole.
    EXPECT_EQ(call("Text.GetSubText", {text, BasicValue::number(21), BasicValue::number(2)}), "a\r\n");
    EXPECT_EQ(call("Text.GetSubTextToEnd", {text, BasicValue::number(23)}), "b");
    EXPECT_EQ(call("Text.GetCharacter", {text, BasicValue::number(20)}), eAcute);
    // Character 22 is CR LF, whose first scalar is CR, code 13.
    EXPECT_EQ(call("Text.GetCharacterCode", {text, BasicValue::number(22)}), "13");
}

} // namespace
