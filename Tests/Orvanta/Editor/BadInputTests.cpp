// Hostile text: huge lines and files, NUL and lone surrogates, regular-expression characters in
// library names, ten thousand selected occurrences. Nothing crashes and no text is lost.
#include "Editor/BasicSyntaxHighlighter.hpp"
#include "EditorTestHarness.hpp"

#include <gtest/gtest.h>

TEST(EditorBadInput, HugeLinesAndFilesArriveWhole)
{
    // 1 << 20 gives a single line of 1048576 'x' characters.
    const QString megabyteLine = QString(1 << 20, u'x');
    QString manyLines;
    // The longest line, "x99999 = 1\n", is 11 units, so 12 per line is enough room for all 100000
    // lines.
    manyLines.reserve(100000 * 12);
    for (int i = 0; i < 100000; ++i) manyLines += QStringLiteral("x%1 = 1\n").arg(i);
    for (const QString& source : {megabyteLine, manyLines}) {
        EditorTestHarness harness(source);
        harness.view()->repaint();
        EXPECT_EQ(harness.view()->text(), source);
        // Typing in the middle of the text must add exactly one unit, which shows that nothing was
        // truncated at load time.
        harness.setCaret(int(source.size() / 2));
        harness.type("a");
        EXPECT_EQ(harness.text.size(), source.size() + 1);
    }
}

TEST(EditorBadInput, NulAndLoneSurrogatesAreKept)
{
    // The source puts a NUL and a lone high surrogate inside a string, and a lone low surrogate
    // inside a comment.
    QString source = QStringLiteral("a = \"");
    source += QChar(u'\0');
    source += QChar(0xD800);
    source += QStringLiteral("\" ' ");
    source += QChar(0xDC00);
    source += QStringLiteral("\nb");
    EditorTestHarness harness(source);
    EXPECT_EQ(harness.view()->text(), source);
    // These are three zero-length carets: at the start, just after the NUL and at the end. Each
    // key edits at all three at once.
    harness.coordinator()->setEditorSelections({{0, 0}, {6, 0}, {int(source.size()), 0}});
    harness.key(Qt::Key_Backspace);
    harness.key(Qt::Key_Delete);
    EXPECT_FALSE(harness.text.isEmpty());
    harness.view()->undo();
    harness.view()->undo();
    // Two undos, one per key, must restore the exact source, including the unpaired surrogates.
    EXPECT_EQ(harness.text, source);
}

TEST(EditorBadInput, RegularExpressionCharactersInLibraryNamesAreLiteral)
{
    EditorTestHarness harness(QStringLiteral("a+b = 1\nx.y(z) = 2\n"));
    // If any of these names were pasted into a regular expression unescaped, it would be malformed
    // or would match something else. Rebuilding the colouring and typing must treat them
    // literally.
    for (const char* name : {"a+b", "x.y(z", "[", "(?", "\\"})
        harness.entries.push_back(BasicLibraryEntry(name, "M", "M()", "", "method", std::nullopt,
                                                    BasicLibraryExecutionStatus::documentationOnly));
    harness.editor->inputsChanged();
    harness.type("(");
    EXPECT_EQ(BasicSyntaxHighlighter::referenceRoles("TextWindow", harness.entries).front(),
              BasicSyntaxHighlighter::Role::library);
}

// 10000 lines of "item = item" give 20000 occurrences. With the caret inside the first one,
// Ctrl+Meta+G selects them all, one typed "n" replaces every one, and a single undo restores the
// source.
TEST(EditorBadInput, TenThousandSelectedOccurrencesTypeAtOnce)
{
    QString source;
    for (int i = 0; i < 10000; ++i) source += QStringLiteral("item = item\n");
    EditorTestHarness harness(source);
    harness.setCaret(1);
    harness.key(Qt::Key_G, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(harness.view()->selectedRanges().size(), 20000u);
    harness.type("n");
    EXPECT_EQ(harness.text.count(QStringLiteral("n = n\n")), 10000);
    harness.view()->undo();
    EXPECT_EQ(harness.text, source);
}
