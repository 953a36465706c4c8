/*
 * Checks the indent guides computed for If, For, While and Sub blocks, each guide given as a
 * column, the first body line and the closer's line. A table of small texts fixes how indentation,
 * tab width, blank and comment lines, Else lines, closers and line endings decide whether and
 * where a guide appears, and a nesting case checks the results at a depth of twenty thousand
 * blocks.
 */
#include "EditorServices/BasicIndentGuides.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Guides = std::vector<BasicIndentGuide>;

// One table row: a name for failure messages, the text, the tab width passed in and the guides
// expected.
struct GuideCase {
    const char* name;
    std::u16string text;
    std::int64_t tabWidth;
    Guides expected;
};

TEST(IndentGuidesTest, GuidesOfClosedBlocks)
{
    // Columns count from zero, so two spaces give 2; a body not right of its opener goes one tab
    // stop right, so column 4 at width 4. Tab widths below 1 become 1, above 8 become 8. Blank,
    // comment, Else and ElseIf lines do not set the column; a closer must be a whole word of the
    // right kind in any case, and a lone CR breaks no line.
    const std::vector<GuideCase> cases = {
        {"empty", u"", 4, {}},
        {"no blocks", u"x = 1\ny = 2\n", 4, {}},
        {"indented body", u"If x = 1 Then\n  y = 2\nEndIf", 4, {{2, 2, 3}}},
        {"body not indented stands one tab stop right", u"If x = 1 Then\ny = 2\nEndIf", 4, {{4, 2, 3}}},
        {"indented opener, body at same column", u"  While x\n  x = x - 1\n  EndWhile", 4, {{6, 2, 3}}},
        {"tab body, width 4", u"For i = 1 To 3\n\tx = i\nEndFor", 4, {{4, 2, 3}}},
        {"tab width 0 becomes 1", u"For i = 1 To 3\n\tx = i\nEndFor", 0, {{1, 2, 3}}},
        {"negative tab width becomes 1", u"For i = 1 To 3\nx = i\nEndFor", -5, {{1, 2, 3}}},
        {"tab width 12 becomes 8", u"For i = 1 To 3\n\tx = i\nEndFor", 12, {{8, 2, 3}}},
        {"space then tab expands to the stop", u"Sub A\n \tx = 1\nEndSub", 4, {{4, 2, 3}}},
        {"closer right after opener", u"If x Then\nEndIf", 4, {}},
        {"body of blanks, comments and Else", u"If x Then\n\n  ' note\nElse\nEndIf", 4, {}},
        {"comment line skipped", u"If x Then\n  ' note\n    \n  x = 1\nEndIf", 4, {{2, 2, 5}}},
        {"Else line skipped", u"If x Then\nElse\n  x = 1\nEndIf", 4, {{2, 2, 4}}},
        {"ElseIf line skipped", u"If x Then\n ElseIf y Then\n   x = 1\nEndIf", 4, {{3, 2, 4}}},
        {"mismatched closer leaves block open", u"For i = 1 To 2\n  x = i\nEndIf\n  y = 2\nEndFor", 4, {{2, 2, 5}}},
        {"closer letter case", u"if a then\n  b()\nENDIF\nIF a THEN\n  b()\nendif", 4, {{2, 2, 3}, {2, 5, 6}}},
        {"nested blocks sorted by start line",
         u"Sub A\n  For i = 1 To 3\n    x = i\n  EndFor\nEndSub",
         4,
         {{2, 2, 5}, {4, 3, 4}}},
        {"identifier prefixes match nothing", u"Sub1 = 2\n  x = 1\nEndSub\nFor_each = 1\nEndFor", 4, {}},
        {"line starting with a digit has no identifier", u"While x\n12 x\n  y\nEndWhile", 4, {{2, 2, 4}}},
        {"unclosed block yields nothing", u"While x\n  x = 1\n", 4, {}},
        {"CRLF line ends", u"If x = 1 Then\r\n  y = 2\r\nEndIf\r\n", 4, {{2, 2, 3}}},
        {"CR alone is no line break", u"If x = 1 Then\r  y = 2\rEndIf\r", 4, {}},
        {"combining mark makes another identifier", u"If x Then\n  y = 1\nEndIf\u0301", 4, {}},
        {"letter with combining mark still counts as a body line", u"If x Then\n  e\u0301 = 1\nEndIf", 4, {{2, 2, 3}}},
    };
    for (const GuideCase& testCase : cases) {
        EXPECT_EQ(BasicBlockStructure::indentGuides(testCase.text, testCase.tabWidth), testCase.expected)
            << testCase.name;
    }
}

TEST(IndentGuidesTest, DeeplyNestedBlocks)
{
    // 20,000 nested If blocks; the innermost body starts only after a long run of blank lines,
    // and every outer body begins with the next If line, at the opener's own indentation.
    constexpr int depth = 20000;
    std::u16string text;
    for (int i = 0; i < depth; ++i) text += u"If a Then\n";
    for (int i = 0; i < depth; ++i) text += u"\n";
    text += u"  x = 1\n";
    for (int i = 0; i < depth; ++i) text += u"EndIf\n";
    const Guides guides = BasicBlockStructure::indentGuides(text, 4);
    ASSERT_EQ(guides.size(), std::size_t(depth));
    EXPECT_EQ(guides.front(), (BasicIndentGuide{4, 2, 3 * depth + 1}));
    EXPECT_EQ(guides.back(), (BasicIndentGuide{2, depth + 1, 2 * depth + 2}));
}

} // namespace
