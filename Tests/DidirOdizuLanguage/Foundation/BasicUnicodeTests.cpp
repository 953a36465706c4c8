/*
 * Exercises the BasicUnicode helpers. These split text into user-perceived characters (grapheme
 * clusters) and count them, validate, repair and convert UTF-8 to and from UTF-32, and query
 * character properties. They also cover case mapping, normalization and comparisons. Cursors are
 * checked for independence, both when nested on one thread and when counts run on eight threads at
 * once.
 */
#include "Foundation/BasicUnicode.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {
using namespace BasicUnicode;

TEST(BasicUnicode, CharacterCounts)
{
    // Each invalid or truncated byte run counts as one character, and an embedded NUL counts like
    // any other character.
    const std::vector<std::pair<std::string, std::size_t>> table = {
        {"", 0},
        {"abc", 3},
        {"a\r\nb", 3}, // CR LF is one character
        {"e\u0301", 1}, // combining accent
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1}, // joined emoji
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2}, // two flags
        {"\u0928\u093F", 1}, // Devanagari with vowel sign
        {"x\xFFy", 3}, // an invalid byte is one character
        {"\xE2\x82", 1}, // a truncated sequence too
        {std::string("a\0b", 3), 3},
    };
    for (const auto& [text, count] : table) EXPECT_EQ(characterCount(text), count) << text;
}

TEST(BasicUnicode, BoundariesAndCharacters)
{
    const std::string text = "ae\u0301\r\nz";
    // Byte offsets: "a" spans 0–1, "e" plus U+0301 (1+2 bytes) spans 1–4, CR LF 4–6 and "z" 6–7.
    // The last entry equals the text length.
    EXPECT_EQ(characterBoundaries(text), (std::vector<std::size_t>{0, 1, 4, 6, 7}));
    EXPECT_EQ(characters(text), (std::vector<std::string_view>{"a", "e\u0301", "\r\n", "z"}));
    // The character starting at byte 1 is 3 bytes long, and at the end of the text the length is
    // 0.
    EXPECT_EQ(graphemeLength(text, 1), 3u);
    EXPECT_EQ(graphemeLength(text, 7), 0u);
}

TEST(BasicUnicode, NestedCursorsOnOneThread)
{
    const std::string outer = "\u00E9\u00E9\u00E9";
    GraphemeCursor cursor(outer);
    // é takes two bytes, so the first character ends at 2.
    std::size_t offset = cursor.characterEnd(0);
    EXPECT_EQ(characterCount("x\u0301y\u0301"), 2u); // uses another iterator meanwhile
    // The cursor still gives 4 after another count ran in between, so its state is not shared.
    EXPECT_EQ(cursor.characterEnd(offset), 4u);
}

TEST(BasicUnicode, CharactersOnManyThreads)
{
    std::vector<std::thread> threads;
    std::vector<std::size_t> counts(8);
    for (std::size_t t = 0; t < counts.size(); ++t)
        threads.emplace_back([t, &counts] {
            std::string text;
            // Each repetition is two characters (e with accent, then an emoji), so 500 repetitions
            // give 1000.
            for (int i = 0; i < 500; ++i) text += "e\u0301\U0001F600";
            // Each thread writes only its own slot of counts, so no lock is needed.
            for (int i = 0; i < 20; ++i) counts[t] = characterCount(text);
        });
    for (auto& thread : threads) thread.join();
    for (auto count : counts) EXPECT_EQ(count, 1000u);
}

TEST(BasicUnicode, UTF8Helpers)
{
    EXPECT_TRUE(isValidUTF8("h\u00E9llo \U0001F600"));
    EXPECT_FALSE(isValidUTF8("\xC0\xAF")); // overlong
    EXPECT_FALSE(isValidUTF8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(isValidUTF8("\xF4\x90\x80\x80")); // above U+10FFFF
    EXPECT_EQ(replacingInvalidUTF8("a\xFF"
                                   "b\xE2\x82"
                                   "c"),
              "a\uFFFD"
              "b\uFFFD"
              "c");
    EXPECT_EQ(toUTF32("a\u00E9\U0001F600"), U"a\u00E9\U0001F600");
    EXPECT_EQ(fromUTF32(U"a\u00E9\U0001F600"), "a\u00E9\U0001F600");
    std::size_t offset = 1;
    // Decoding starts at byte 1; é takes two bytes, so the offset advances to 3.
    EXPECT_EQ(decodeNext("a\u00E9", offset), U'\u00E9');
    EXPECT_EQ(offset, 3u);
}

TEST(BasicUnicode, Properties)
{
    EXPECT_TRUE(isLetter(U'a'));
    EXPECT_TRUE(isLetter(U'\u00DF'));
    EXPECT_TRUE(isLetter(U'\u4E94'));
    EXPECT_FALSE(isLetter(U'_'));
    EXPECT_FALSE(isLetter(U'1'));
    EXPECT_TRUE(isNumeric(U'7'));
    EXPECT_TRUE(isNumeric(U'\u0663')); // Arabic-Indic three
    EXPECT_TRUE(isNumeric(U'\u00BD')); // one half
    EXPECT_TRUE(isNumeric(U'\u00B2')); // superscript two
    EXPECT_TRUE(isNumeric(U'\u2167')); // Roman numeral eight
    EXPECT_FALSE(isNumeric(U'x'));
    EXPECT_TRUE(isDecimalDigit(U'\u0663'));
    EXPECT_FALSE(isDecimalDigit(U'\u00BD'));
    EXPECT_TRUE(isWhitespace(U'\u00A0'));
    EXPECT_TRUE(isWhitespace(U'\n'));
    EXPECT_FALSE(isWhitespace(U'x'));
}

TEST(BasicUnicode, CaseMapping)
{
    EXPECT_EQ(lowercased("HeLLo"), "hello");
    EXPECT_EQ(lowercased("\u00C4PFEL"), "\u00E4pfel");
    EXPECT_EQ(lowercased("\u0130"), "i\u0307"); // full mapping, root locale
    EXPECT_EQ(lowercased("\u039F\u03A3"), "\u03BF\u03C2"); // final sigma
    // ß uppercases to "SS", so the result is longer than the input.
    EXPECT_EQ(uppercased("stra\u00DFe"), "STRASSE");
    EXPECT_EQ(uppercased("abc"), "ABC");
}

TEST(BasicUnicode, Normalization)
{
    EXPECT_EQ(nfc("e\u0301"), "\u00E9");
    EXPECT_EQ(nfc("abc"), "abc");
    EXPECT_EQ(nfc("\u00E9"), "\u00E9");
    EXPECT_TRUE(canonicallyEqual("caf\u00E9", "cafe\u0301"));
    EXPECT_FALSE(canonicallyEqual("cafe", "caf\u00E9"));
}

TEST(BasicUnicode, Comparisons)
{
    // Digit runs compare by value, so 2 comes before 10.
    EXPECT_LT(standardCompare("file2", "file10"), 0); // numeric ordering
    EXPECT_LT(standardCompare("a", "B"), 0);
    // When letters are equal ignoring case, lower case sorts first.
    EXPECT_LT(standardCompare("a", "A"), 0); // case breaks the tie
    EXPECT_GT(standardCompare("b", "a"), 0);
    EXPECT_EQ(standardCompare("x", "x"), 0);
    EXPECT_EQ(caseInsensitiveCompare("Hello", "hELLO"), 0);
    EXPECT_NE(caseInsensitiveCompare("resume", "r\u00E9sum\u00E9"), 0); // accents still count
    EXPECT_LT(caseInsensitiveCompare("apple", "Banana"), 0);
}

} // namespace
