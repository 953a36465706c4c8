/*
 * Checks the lexer that marks string and comment regions in BASIC source held as UTF-16 text. A
 * table of small texts lists the expected regions as offset and length in UTF-16 units. A large
 * repeated sample checks that regions come out in order and never overlap. A last table checks
 * whether a caret at the end of a text sits inside a string or a comment.
 */
#include "EditorServices/BasicStringCommentRegions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = BasicSourceLexing::RegionKind;
using Region = BasicSourceLexing::Region;

// These build expected regions from an offset and a length counted in UTF-16 code units, so a
// character outside the Basic Multilingual Plane counts as two.
Region string(BasicUTF16Offset location, BasicUTF16Offset length) { return {Kind::string, {location, length}}; }
Region comment(BasicUTF16Offset location, BasicUTF16Offset length) { return {Kind::comment, {location, length}}; }

struct RegionCase {
    const char* name;
    std::u16string text;
    std::vector<Region> expected;
};

TEST(StringCommentRegionsTest, FindsStringsAndComments)
{
    // Take the case comment stops before CRLF. The comment covers the apostrophe, the space and a
    // (0, 3). CR and LF at 3 and 4 belong to no region. The string "b" starts at 9. Inside a
    // string, a backslash takes the next unit whatever it is, so a quote, LF or CR right after it
    // does not end the string.
    const std::vector<RegionCase> cases = {
        {"empty", u"", {}},
        {"no regions", u"x = 1 + y\n", {}},
        {"apostrophe inside string", u"x = \"it's\"", {string(4, 6)}},
        {"quote inside comment", u"' say \"hi\"", {comment(0, 10)}},
        {"comment after code", u"x = 1 ' note\ny = 2", {comment(6, 6)}},
        {"unterminated string ends at LF", u"\"abc\ny = 1", {string(0, 4)}},
        {"unterminated string ends at CR", u"\"abc\ry = 1", {string(0, 4)}},
        {"comment stops before CRLF", u"' a\r\nx = \"b\"\r\n", {comment(0, 3), string(9, 3)}},
        {"comment ends at lone CR", u"' a\r\"b\"", {comment(0, 3), string(4, 3)}},
        {"escaped quote", u"\"a\\\"b\"", {string(0, 6)}},
        {"escaped backslash then closing quote", u"\"a\\\\\"", {string(0, 5)}},
        {"escaped quote leaves string open to line end", u"\"C:\\\"x\ny", {string(0, 6)}},
        {"backslash carries string over LF", u"\"a\\\nb\" ' c", {string(0, 6), comment(7, 3)}},
        {"backslash takes CR of CRLF, string ends at LF", u"\"a\\\r\nb", {string(0, 4)}},
        {"backslash at end of text", u"\"ab\\", {string(0, 4)}},
        {"doubled quote is two strings", u"\"a\"\"b\"", {string(0, 3), string(3, 3)}},
        {"emoji counts two units", u"x = \"\U0001F600\" ' \u00e9", {string(4, 4), comment(9, 3)}},
        {"text after regions", u"a(\"x\", 'y\nz) ' end", {string(2, 3), comment(7, 2), comment(13, 5)}},
    };
    for (const RegionCase& testCase : cases) {
        EXPECT_EQ(BasicSourceLexing::regions(testCase.text), testCase.expected) << testCase.name;
    }
}

TEST(StringCommentRegionsTest, RegionsNeverOverlapOnMixedText)
{
    std::u16string text;
    // Each repetition gives three regions: a string holding an escaped quote, a comment that ends
    // before CR, and an unterminated string that ends before LF. That makes 60000 in all.
    for (int i = 0; i < 20000; ++i) text += u"x = \"a'b\\\"\" ' c \"d\"\r\ny = \"\u00e9\U0001F600\n";
    const std::vector<Region> regions = BasicSourceLexing::regions(text);
    ASSERT_EQ(regions.size(), 60000u);
    BasicUTF16Offset previousEnd = 0;
    for (const Region& region : regions) {
        // Each region must start at or after the end of the one before, so the list is sorted and
        // disjoint.
        EXPECT_GE(region.range.location, previousEnd);
        previousEnd = region.range.end();
    }
    EXPECT_LE(previousEnd, BasicUTF16Offset(text.size()));
}

TEST(StringCommentRegionsTest, CaretInsideStringOrComment)
{
    // The caret is taken to be at the end of the text. An open string or comment counts as inside,
    // and so does a string whose line ends in a backslash. A line break after an unterminated
    // string or a comment leaves the caret outside.
    const std::vector<std::pair<std::u16string, bool>> cases = {
        {u"", false},           {u"x = \"ab", true},     {u"x = \"ab\\", true},        {u"' note", true},
        {u"x = \"a\\\"", true}, {u"x = \"ab\"", false},  {u"' note\n", false},         {u"' note\r", false},
        {u"x = \"ab\n", false}, {u"x = \"a\\\nb", true}, {u"x = \"it's\" + y", false}, {u"x = \"\U0001F600", true},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(BasicSourceLexing::isInsideStringOrComment(text), expected) << std::string(text.begin(), text.end());
    }
}

} // namespace
