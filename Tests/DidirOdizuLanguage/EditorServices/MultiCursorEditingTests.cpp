#include "EditorServices/BasicMultiCursorEditing.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

void PrintTo(const BasicUTF16Range& range, std::ostream* out)
{
    *out << "(" << range.location << ", " << range.length << ")";
}

namespace {

using Editing = BasicEditorEditingSupport;
using Ranges = std::vector<BasicUTF16Range>;
using Edit = BasicEditorEditingSupport::TextEdit;

BasicUTF16Range caret(BasicUTF16Offset at) { return {at, 0}; }

TEST(MultiCursorEditingTest, NormalizedSelections)
{
    struct Case {
        const char* name;
        Ranges input;
        BasicUTF16Offset length;
        Ranges expected;
    };
    const std::vector<Case> cases = {
        {"empty becomes caret at 0", {}, 10, {caret(0)}},
        {"clamped length", {{8, 5}}, 10, {{8, 2}}},
        {"clamped location", {{-3, 2}, {40, 1}}, 10, {{0, 2}, caret(10)}},
        {"negative length", {{4, -2}}, 10, {caret(4)}},
        {"not found dropped", {{BasicUTF16NotFound, 0}}, 10, {caret(0)}},
        {"touching merge", {{5, 2}, {2, 3}}, 10, {{2, 5}}},
        {"overlapping merge", {{2, 4}, {3, 1}}, 10, {{2, 4}}},
        {"caret inside dropped", {{2, 3}, caret(3)}, 10, {{2, 3}}},
        {"carets at both ends kept", {caret(5), {2, 3}, caret(2)}, 10, {caret(2), {2, 3}, caret(5)}},
        {"duplicates dropped", {caret(4), caret(4), {1, 1}, {1, 1}}, 10, {{1, 1}, caret(4)}},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(Editing::normalized(testCase.input, testCase.length), testCase.expected) << testCase.name;
    }
}

TEST(MultiCursorEditingTest, WordRange)
{
    EXPECT_EQ(Editing::wordRange(u"", 5), (BasicUTF16Range{0, 0}));
    EXPECT_EQ(Editing::wordRange(u"foo bar", 3), (BasicUTF16Range{0, 3}));
    EXPECT_EQ(Editing::wordRange(u"foo bar", 4), (BasicUTF16Range{4, 3}));
    EXPECT_EQ(Editing::wordRange(u"foo bar", 99), (BasicUTF16Range{4, 3}));
    EXPECT_EQ(Editing::wordRange(u"a + b", 2), (BasicUTF16Range{2, 0}));
    EXPECT_EQ(Editing::wordRange(u"x_1(y)", 1), (BasicUTF16Range{0, 3}));
    // Letters outside ASCII are no word characters.
    EXPECT_EQ(Editing::wordRange(u"ab\u00e9cd", 1), (BasicUTF16Range{0, 2}));
}

TEST(MultiCursorEditingTest, SelectNextOccurrence)
{
    const std::u16string text = u"x = x + x1";
    Ranges selections = Editing::selectNextOccurrence(text, {caret(0)});
    EXPECT_EQ(selections, (Ranges{{0, 1}}));
    selections = Editing::selectNextOccurrence(text, selections);
    EXPECT_EQ(selections, (Ranges{{0, 1}, {4, 1}}));
    selections = Editing::selectNextOccurrence(text, selections);
    EXPECT_EQ(selections, (Ranges{{0, 1}, {4, 1}, {8, 1}}));
    EXPECT_EQ(Editing::selectNextOccurrence(text, selections), selections);

    // A caret on a word replaces every other selection with that word.
    EXPECT_EQ(Editing::selectNextOccurrence(u"ab cd", {{0, 1}, caret(4)}), (Ranges{{3, 2}}));
    // A caret on no word changes nothing.
    EXPECT_EQ(Editing::selectNextOccurrence(u"a  b", {caret(2)}), (Ranges{caret(2)}));
}

TEST(MultiCursorEditingTest, SelectNextOccurrenceWrapsAround)
{
    const std::u16string text = u"foo bar foo baz";
    EXPECT_EQ(Editing::selectNextOccurrence(text, {{8, 3}}), (Ranges{{0, 3}, {8, 3}}));
}

TEST(MultiCursorEditingTest, SearchTreatsCanonicallyEquivalentTextAsEqual)
{
    // "é" precomposed, then "e" + combining acute, then a plain "e".
    const std::u16string text = u"\u00e9 e\u0301 e \U0001F600\u00e9";
    EXPECT_EQ(Editing::selectNextOccurrence(text, {{0, 1}}), (Ranges{{0, 1}, {2, 2}}));
    EXPECT_EQ(Editing::selectAllOccurrences(text, {{0, 1}}), (Ranges{{0, 1}, {2, 2}, {9, 1}}));
    // A plain "e" never matches the start of "e" + combining mark.
    EXPECT_EQ(Editing::selectAllOccurrences(text, {{5, 1}}), (Ranges{{5, 1}}));
    // Search is case-sensitive.
    EXPECT_EQ(Editing::selectAllOccurrences(u"Ab ab AB ab", {caret(4)}), (Ranges{{3, 2}, {9, 2}}));
}

TEST(MultiCursorEditingTest, SelectAllOccurrences)
{
    const std::u16string text = u"count = count + 1\nTextWindow.WriteLine(count)";
    EXPECT_EQ(Editing::selectAllOccurrences(text, {{0, 3}, caret(41)}), (Ranges{{0, 5}, {8, 5}, {39, 5}}));
    // Non-overlapping, left to right; touching matches merge in the normal form.
    EXPECT_EQ(Editing::selectAllOccurrences(u"aa aaaaa", {{0, 2}}), (Ranges{{0, 2}, {3, 4}}));
    // A caret between two blanks changes nothing.
    EXPECT_EQ(Editing::selectAllOccurrences(u"a  b", {{0, 1}, caret(2)}), (Ranges{{0, 1}, caret(2)}));
    // A line break pair is one character: "\r" alone never matches inside "\r\n".
    EXPECT_EQ(Editing::selectAllOccurrences(u"a\r\nb\rc", {{4, 1}}), (Ranges{{4, 1}}));
}

TEST(MultiCursorEditingTest, SelectAllOnLargeText)
{
    std::u16string text;
    for (int i = 0; i < 50000; ++i) text += u"value = value + \u00e9t\u00e9\n";
    const Ranges all = Editing::selectAllOccurrences(text, {caret(1)});
    ASSERT_EQ(all.size(), 100000u);
    EXPECT_EQ(all[2], (BasicUTF16Range{20, 5}));
}

TEST(MultiCursorEditingTest, CompletionSelectionIndex)
{
    struct Case {
        std::int64_t current, direction, count;
        std::optional<std::int64_t> expected;
    };
    const std::vector<Case> cases = {
        {0, -1, 5, 0},           {4, 1, 5, 4},  {1, 1, 5, 2},         {3, -1, 5, 2},         {2, 2, 5, std::nullopt},
        {0, 1, 0, std::nullopt}, {9, -1, 3, 2}, {INT64_MAX, 1, 3, 2}, {INT64_MIN, -1, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Editing::completionSelectionIndex(c.current, c.direction, c.count), c.expected)
            << c.current << " " << c.direction << " " << c.count;
    }
}

TEST(MultiCursorEditingTest, AddCursorAboveAndBelow)
{
    const std::u16string text = u"x = 1234567\nabc\n\tlonger line\n";
    // Column 7 onto a line of 3 characters: its content end.
    EXPECT_EQ(Editing::addCursor(text, {caret(7)}, 1), (Ranges{caret(7), caret(15)}));
    // A tab counts as one unit.
    EXPECT_EQ(Editing::addCursor(text, {caret(18)}, -1), (Ranges{caret(14), caret(18)}));
    EXPECT_EQ(Editing::addCursor(text, {caret(14)}, -1), (Ranges{caret(2), caret(14)}));
    // Nothing above the first line, nothing on the empty line after the final break.
    EXPECT_EQ(Editing::addCursor(text, {caret(3)}, -1), (Ranges{caret(3)}));
    EXPECT_EQ(Editing::addCursor(text, {caret(20)}, 1), (Ranges{caret(20)}));
    EXPECT_EQ(Editing::addCursor(u"ab\ncd", {caret(4)}, 1), (Ranges{caret(4)}));
    // Other offsets only normalise.
    EXPECT_EQ(Editing::addCursor(text, {caret(3), caret(3)}, 2), (Ranges{caret(3)}));
    // From a selection's end; CRLF, CR and U+2028 end lines.
    EXPECT_EQ(Editing::addCursor(u"ab\r\ncd\ref\u2028gh", {{0, 2}}, 1), (Ranges{{0, 2}, caret(6)}));
    EXPECT_EQ(Editing::addCursor(u"ab\r\ncd\ref\u2028gh", {caret(5)}, 1), (Ranges{caret(5), caret(8)}));
    EXPECT_EQ(Editing::addCursor(u"ab\r\ncd\ref\u2028gh", {caret(12)}, -1), (Ranges{caret(9), caret(12)}));
    // Columns count UTF-16 units: the emoji takes two.
    EXPECT_EQ(Editing::addCursor(u"\U0001F600b\nxyz", {caret(3)}, 1), (Ranges{caret(3), caret(7)}));
}

TEST(MultiCursorEditingTest, AddCursorAtOffset)
{
    EXPECT_EQ(Editing::addCursor(2, u"abcdef", {caret(5)}), (Ranges{caret(2), caret(5)}));
    EXPECT_EQ(Editing::addCursor(99, u"abc", {caret(0)}), (Ranges{caret(0), caret(3)}));
    EXPECT_EQ(Editing::addCursor(2, u"abcdef", {{1, 3}}), (Ranges{{1, 3}}));
}

TEST(MultiCursorEditingTest, SplitSelectionsIntoLines)
{
    const std::u16string text = u"first line\nsecond\n\nthird line";
    // From the middle of line 1 to the middle of line 4, across an empty line.
    EXPECT_EQ(Editing::splitSelectionsIntoLines(text, {{6, 19}}), (Ranges{{6, 4}, {11, 6}, caret(18), {19, 6}}));
    // A selection ending at the start of a line does not reach it.
    EXPECT_EQ(Editing::splitSelectionsIntoLines(text, {{0, 11}}), (Ranges{{0, 10}}));
    // Carets are dropped when any range is produced; alone they stay.
    EXPECT_EQ(Editing::splitSelectionsIntoLines(text, {caret(2), {12, 2}}), (Ranges{{12, 2}}));
    EXPECT_EQ(Editing::splitSelectionsIntoLines(text, {caret(2)}), (Ranges{caret(2)}));
    // CRLF line ends stay out of the ranges.
    EXPECT_EQ(Editing::splitSelectionsIntoLines(u"ab\r\ncd\r\n", {{1, 7}}), (Ranges{{1, 1}, {4, 2}}));
    // A selection of just the line break is pulled back to a caret at the content end.
    EXPECT_EQ(Editing::splitSelectionsIntoLines(u"ab\ncd", {{2, 1}}), (Ranges{caret(2)}));
}

struct ToggleCase {
    const char* name;
    std::u16string text;
    Ranges selections;
    std::u16string expectedText;
    Ranges expectedSelections;
};

TEST(MultiCursorEditingTest, ToggleLineComments)
{
    const std::vector<ToggleCase> cases = {
        {"comment two lines", u"x = 1\n  y = 2", {caret(3), caret(10)}, u"' x = 1\n  ' y = 2", {caret(5), caret(14)}},
        {"uncomment two lines", u"' x = 1\n  ' y = 2", {caret(5), caret(14)}, u"x = 1\n  y = 2", {caret(3), caret(10)}},
        {"only the apostrophe without a blank", u"'x\n'  y", {{0, 6}}, u"x\n y", {{0, 3}}},
        {"mixed lines are commented", u"' a\nb", {{0, 5}}, u"' a\n' b", {{0, 7}}},
        {"blank line commented after its indentation", u"a\n  \nb", {{0, 6}}, u"' a\n  ' \n' b", {{0, 12}}},
        {"blank line untouched when uncommenting", u"'a\n \n'b", {{0, 7}}, u"a\n \nb", {{0, 5}}},
        {"only blank lines are commented", u"  \n", {caret(1)}, u"  ' \n", {caret(1)}},
        {"selection ending at a line start skips that line", u"a\nb\n", {{0, 2}}, u"' a\nb\n", {{0, 4}}},
        {"caret at the insertion point selects the marker", u"  x", {caret(2)}, u"  ' x", {{2, 2}}},
        {"CRLF line ends untouched", u"a\r\nb\r\n", {{0, 4}}, u"' a\r\n' b\r\n", {{0, 8}}},
        {"caret on the empty last line", u"a\n", {caret(2)}, u"a\n' ", {{2, 2}}},
        {"uncomment with tab indentation", u"\t' a\n", {caret(4)}, u"\ta\n", {caret(2)}},
        {"several carets on one line",
         u"x = 1",
         {caret(0), caret(2), caret(5)},
         u"' x = 1",
         {{0, 2}, caret(4), caret(7)}},
        {"caret inside the removed marker", u"' abc", {caret(1)}, u"abc", {caret(0)}},
        {"non-ASCII content", u"\U0001F600 = 1\n  \u00e9", {{0, 9}}, u"' \U0001F600 = 1\n  ' \u00e9", {{0, 13}}},
    };
    for (const ToggleCase& testCase : cases) {
        const Editing::TextChangeResult result = Editing::toggleLineComments(testCase.text, testCase.selections);
        EXPECT_EQ(result.text, testCase.expectedText) << testCase.name;
        EXPECT_EQ(result.selections, testCase.expectedSelections) << testCase.name;
    }
}

TEST(MultiCursorEditingTest, ApplyingEdits)
{
    const std::u16string text = u"hello world";
    EXPECT_EQ(Editing::applying({{{6, 5}, u"there"}, {{0, 0}, u"> "}, {{5, 0}, u","}}, text), u"> hello, there");
    EXPECT_EQ(Editing::applying({}, text), text);
    // Ranges leaving the text are clamped; an edit overlapping a later one is skipped.
    EXPECT_EQ(Editing::applying({{{9, 50}, u"!"}}, text), u"hello wor!");
    EXPECT_EQ(Editing::applying({{{0, 8}, u"X"}, {{6, 5}, u"Y"}}, text), u"hello Y");
    EXPECT_EQ(Editing::applying({{{-4, 2}, u"["}}, text), u"[hello world");
    EXPECT_EQ(Editing::applying({{{-1, 3}, u"["}}, text), u"[llo world");
}

TEST(MultiCursorEditingTest, AdjustingCaretLocations)
{
    const std::u16string text = u"abcdefghij";
    const std::vector<Edit> edits = {{{6, 2}, u"XYZ"}, {{2, 0}, u"++"}};
    const std::u16string edited = Editing::applying(edits, text);
    ASSERT_EQ(edited, u"ab++cdefXYZij");
    const auto length = BasicUTF16Offset(edited.size());
    // Before, at an insertion, between, inside a replacement, at its end, after.
    EXPECT_EQ(Editing::adjustingCaretLocations({1, 2, 4, 7, 8, 9, 10}, edits, length),
              (std::vector<BasicUTF16Offset>{1, 4, 6, 11, 11, 12, 13}));
    // Output follows the input order; results never go negative or past the text when unmoved.
    EXPECT_EQ(Editing::adjustingCaretLocations({9, 0}, {{{0, 5}, u""}}, 5), (std::vector<BasicUTF16Offset>{4, 0}));
    EXPECT_EQ(Editing::adjustingCaretLocations({50}, {}, 10), (std::vector<BasicUTF16Offset>{10}));
    EXPECT_EQ(Editing::adjustingCaretLocations({-3}, {}, 10), (std::vector<BasicUTF16Offset>{0}));
}

} // namespace
