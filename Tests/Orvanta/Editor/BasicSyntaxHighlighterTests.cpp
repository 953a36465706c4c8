// Colouring: the rules' examples, that it never touches the text or undo, that the per-block pass
// equals a whole-text pass after random edits, and that a typed letter re-colours one block.
#include "Editor/BasicSyntaxHighlighter.hpp"
#include "EditorTestHarness.hpp"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextLayout>

#include <random>

using Role = BasicSyntaxHighlighter::Role;

namespace {

// The colour the view shows for the UTF-16 unit at `offset`.
QColor shownColor(const BasicCodeTextView& view, int offset)
{
    // Highlighter formats are kept in each block's layout, so the offset is made relative to its
    // block and looked up among the layout's format ranges. A unit that no range covers shows the
    // base colour.
    const QTextBlock block = view.document()->findBlock(offset);
    const int inBlock = offset - block.position();
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (inBlock >= range.start && inBlock < range.start + range.length) return range.format.foreground().color();
    return BasicSyntaxHighlighter::color(Role::base);
}

std::vector<QColor> shownColors(const BasicCodeTextView& view)
{
    std::vector<QColor> colors;
    const QString text = view.text();
    // A newline belongs to no block's text, so it gets an invalid colour. The comparison then
    // skips it, because reference and shown colours use the same placeholder.
    for (int i = 0; i < text.size(); ++i) colors.push_back(text[i] == u'\n' ? QColor() : shownColor(view, i));
    return colors;
}

std::vector<QColor> referenceColors(const QString& text, const std::vector<BasicLibraryEntry>& entries)
{
    std::vector<QColor> colors;
    // This is a single pass over the whole text, with one role per UTF-16 unit. The resulting
    // vector has the same shape as shownColors, so the two can be compared with ==.
    const std::vector<Role> roles = BasicSyntaxHighlighter::referenceRoles(text, entries);
    for (int i = 0; i < text.size(); ++i)
        colors.push_back(text[i] == u'\n' ? QColor() : BasicSyntaxHighlighter::color(roles[std::size_t(i)]));
    return colors;
}

// Each case loads `line` as the entire text and checks every unit of `word`, taken at its last
// occurrence, against `role`.
struct Expectation {
    const char* line;
    const char* word;
    Role role;
};

} // namespace

TEST(BasicSyntaxHighlighter, ColoursTheExamplesOfEachRule)
{
    const Expectation cases[] = {
        {"TextWindow.WriteLine(x)", "TextWindow", Role::library},
        {"TextWindow.WriteLine(x)", "WriteLine", Role::member},
        {"TextWindow.WriteLine(x)", "x", Role::identifier},
        {"endif", "endif", Role::keyword},
        {"ENDIF", "ENDIF", Role::keyword},
        {"textwindow.show()", "textwindow", Role::library},
        {"x1 = 2", "1", Role::identifier},
        {"y = 3.14", "3.14", Role::number},
        {"y = 3.14", "14", Role::number},
        {"s = \"If 12\"", "If", Role::string},
        {"' For 3", "For", Role::comment},
        {"LDShapes.Move()", "LDShapes", Role::library},
        {"MyDict.Find()", "MyDict", Role::library},
        {"caf\u00E9 = 1", "caf", Role::base},
        {"a = \"x\\\"y\" + 1", "+", Role::base},
    };
    EditorTestHarness harness;
    // MyDict is unknown until this entry is added, and the MyDict.Find() case depends on it being
    // coloured as a library.
    harness.entries.push_back(BasicLibraryEntry("MyDict", "Find", "Find()", "", "method", std::nullopt,
                                                BasicLibraryExecutionStatus::documentationOnly));
    harness.editor->inputsChanged();
    for (const Expectation& expectation : cases) {
        const QString line = QString::fromUtf8(expectation.line);
        harness.text = line;
        harness.editor->inputsChanged();
        const QString word = QString::fromUtf8(expectation.word);
        // In "a = \"x\\\"y\" + 1", the backslash escapes the inner quote, so the string ends after
        // y and the "+" after it must be base.
        const int at = int(line.lastIndexOf(word));
        for (int i = at; i < at + word.size(); ++i)
            EXPECT_EQ(shownColor(*harness.view(), i), BasicSyntaxHighlighter::color(expectation.role))
                << expectation.line << " / " << expectation.word;
    }
}

TEST(BasicSyntaxHighlighter, ColouringChangesNeitherTextNorUndo)
{
    EditorTestHarness harness(QStringLiteral("If x Then\n  y = 1\nEndIf\n"));
    harness.setCaret(0);
    harness.type("a");
    // The count is taken after typing, so colouring done later must not change it.
    const int steps = harness.view()->document()->availableUndoSteps();
    harness.entries.push_back(BasicLibraryEntry("Extra", "Do", "Do()", "", "method", std::nullopt,
                                                BasicLibraryExecutionStatus::documentationOnly));
    harness.editor->inputsChanged(); // re-colours everything
    EXPECT_EQ(harness.view()->document()->availableUndoSteps(), steps);
    EXPECT_EQ(harness.view()->text(), "aIf x Then\n  y = 1\nEndIf\n");
    // One undo removes exactly the typed "a". This shows the re-colouring added no edit of its
    // own.
    harness.view()->undo();
    EXPECT_EQ(harness.view()->text(), "If x Then\n  y = 1\nEndIf\n");
}

TEST(BasicSyntaxHighlighter, BlockColoursEqualTheWholeTextPassAfterRandomEdits)
{
    EditorTestHarness harness(QStringLiteral("x = \"abc\\\ndef\" ' c\nTextWindow.WriteLine(1.5)\nIf a Then\nEndIf\n"));
    const QString pieces[] = {"\"", "\\", "'", "\n", "TextWindow", ".", "Read", "12", " ", "If", "x", "\"\\\n"};
    // The fixed seed makes all 300 rounds repeatable, and a failure message names the round and
    // the text.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        const int length = int(harness.view()->textLength());
        QTextCursor cursor = harness.view()->textCursor();
        const int at = std::uniform_int_distribution<int>(0, length)(random);
        cursor.setPosition(at);
        // About one round in three, provided the position is not at the end, removes text.
        // Otherwise a piece is inserted. Quotes, backslash-newline and the comment mark are in the
        // pieces so that state carried across lines keeps changing.
        if (random() % 3 == 0 && at < length) {
            // The removal length is 1 to 4 units, capped at the end of the text.
            cursor.setPosition(std::min(length, at + int(random() % 4) + 1), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else {
            cursor.insertText(pieces[random() % std::size(pieces)]);
        }
        ASSERT_EQ(shownColors(*harness.view()), referenceColors(harness.view()->text(), harness.entries))
            << "after round " << round << ": " << harness.view()->text().toStdString();
    }
}

TEST(BasicSyntaxHighlighter, ATypedLetterRecoloursOneBlock)
{
    QString source;
    for (int i = 0; i < 200; ++i) source += QStringLiteral("TextWindow.WriteLine(\"line %1\")\n").arg(i);
    EditorTestHarness harness(source);
    harness.setCaret(int(source.indexOf(QStringLiteral("line 100"))) - 2);
    harness.editor->highlighter()->resetHighlightedBlockCount();
    harness.type("x");
    EXPECT_EQ(harness.editor->highlighter()->highlightedBlockCount(), 1);
    // A backslash before the line break carries the string into the next line: two blocks.
    harness.editor->highlighter()->resetHighlightedBlockCount();
    // "TextWindow.WriteLine(" is 21 units long, so the caret lands just after the parenthesis of
    // block 5. The block count covers both typed keys together, and the final colours must still
    // match a whole-text pass.
    harness.setCaret(int(harness.view()->document()->findBlockByNumber(5).position()) + 21);
    harness.type("\"\\");
    EXPECT_GE(harness.editor->highlighter()->highlightedBlockCount(), 2);
    EXPECT_EQ(shownColors(*harness.view()), referenceColors(harness.view()->text(), harness.entries));
}

TEST(BasicSyntaxHighlighter, AlternationPutsLongerWordsFirstAndEscapesThem)
{
    // Longer words come first, so "EndIf" is tried before "If". The dot in "a.b" is escaped, and
    // the pattern is case-insensitive and bounded by word boundaries.
    EXPECT_EQ(BasicSyntaxHighlighter::alternation({"If", "EndIf", "a.b"}), "(?i)\\b(EndIf|a\\.b|If)\\b");
}

TEST(BasicSyntaxHighlighter, IndentGuidesAreComputedOncePerTextRevision)
{
    EditorTestHarness harness(QStringLiteral("If a Then\n  b = 1\nEndIf\n"));
    const int before = harness.view()->guidesComputationCount();
    harness.view()->repaint();
    harness.view()->repaint();
    const int afterPaints = harness.view()->guidesComputationCount();
    // Two paints of an unchanged text may compute the guides at most once.
    EXPECT_LE(afterPaints - before, 1);
    ASSERT_EQ(harness.view()->indentGuides().size(), 1u);
    // The single guide is at column 2, for the indented "b = 1" body.
    EXPECT_EQ(harness.view()->indentGuides()[0].column, 2);
    harness.setCaret(0);
    harness.type(" ");
    harness.view()->repaint();
    // A typed space is a new text revision, so the next paint computes the guides exactly once
    // more.
    EXPECT_EQ(harness.view()->guidesComputationCount(), afterPaints + 1);
}
