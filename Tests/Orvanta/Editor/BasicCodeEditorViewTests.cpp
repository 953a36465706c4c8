// The editor view and its bindings: exact text both ways, selections across outside changes,
// snippets, cursor reports and the handle.
#include "EditorTestHarness.hpp"

#include <gtest/gtest.h>

TEST(BasicCodeEditorView, KeepsEveryCharacterOfTheBindingAndWritesItBackExactly)
{
    // A non-breaking space and a U+2028 line separator must come through text() and back into the
    // binding unchanged.
    const QString source = QStringLiteral("x = \"a\u00A0b\"\nTextWindow.WriteLine(x) ' \u2028 kept\n");
    EditorTestHarness harness(source);
    EXPECT_EQ(harness.view()->text(), source);
    harness.setCaret(0);
    harness.type("y");
    EXPECT_EQ(harness.text, "y" + source);
    // The handle hands out the same text view that the editor shows.
    EXPECT_EQ(harness.handle.textView(), harness.view());
}

// The binding uses CRLF and the view shows only LF. Because the two texts differ only in line
// endings, inputsChanged must not reload the view, which would move the caret from 3. It must also
// not write back or add undo steps.
TEST(BasicCodeEditorView, ABindingWithCarriageReturnsIsNeitherResetNorMarkedModified)
{
    EditorTestHarness harness(QStringLiteral("a = 1\r\nb = 2\r\n"));
    EXPECT_EQ(harness.view()->text(), "a = 1\nb = 2\n");
    harness.setCaret(3);
    harness.editor->inputsChanged();
    EXPECT_EQ(harness.view()->textCursor().position(), 3) << "the view was reset";
    EXPECT_EQ(harness.textWrites, 0);
    EXPECT_EQ(harness.text, "a = 1\r\nb = 2\r\n");
    EXPECT_EQ(harness.view()->document()->availableUndoSteps(), 0);
}

TEST(BasicCodeEditorView, AnOutsideChangeKeepsTheSelectionClampedAndCaretsSurviveAnEqualText)
{
    EditorTestHarness harness(QStringLiteral("one\ntwo\nthree\n"));
    harness.coordinator()->setEditorSelections({{1, 0}, {5, 0}, {9, 0}});
    ASSERT_EQ(harness.view()->allCaretLocations().size(), 3u);
    // With the same text, all three carets at 1, 5 and 9 stay in place.
    harness.editor->inputsChanged(); // same text: nothing changes
    EXPECT_EQ(harness.view()->allCaretLocations().size(), 3u);

    QTextCursor cursor = harness.view()->textCursor();
    // Offsets 10 to 13 select "ree" inside "three". The text then shrinks to "one", three units
    // long, so the selection collapses to a caret at 3. An outside change is never written back.
    cursor.setPosition(10);
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    harness.view()->setTextCursor(cursor);
    harness.text = QStringLiteral("one");
    harness.editor->inputsChanged();
    EXPECT_EQ(harness.view()->text(), "one");
    EXPECT_EQ(harness.view()->selectedRange(), (BasicUTF16Range{3, 0}));
    EXPECT_EQ(harness.textWrites, 0);
}

TEST(BasicCodeEditorView, InsertsAPendingSnippetOnceAtEveryCaret)
{
    EditorTestHarness harness(QStringLiteral("a\nb\n"));
    // These are carets right after "a" (offset 1) and after "b" (offset 3). The pending "()" goes
    // in at both, and the binding's value is then cleared. That is why the second inputsChanged
    // inserts nothing.
    harness.coordinator()->setEditorSelections({{1, 0}, {3, 0}});
    harness.pendingSnippet = QStringLiteral("()");
    harness.editor->inputsChanged();
    EXPECT_EQ(harness.text, "a()\nb()\n");
    EXPECT_FALSE(harness.pendingSnippet.has_value());
    harness.editor->inputsChanged();
    EXPECT_EQ(harness.text, "a()\nb()\n");
}

TEST(BasicCodeEditorView, ReportsLinesAndColumnsInUTF16Units)
{
    EditorTestHarness harness;
    harness.setCaret(0);
    harness.type("a");
    harness.key(Qt::Key_Backspace);
    ASSERT_FALSE(harness.cursorReports.empty());
    // Lines and columns start at 1, so a caret at the very start reports (1, 1).
    EXPECT_EQ(harness.cursorReports.back(), std::make_pair(1, 1));
    harness.text = QStringLiteral("x\n\U0001F600y");
    harness.editor->inputsChanged();
    harness.setCaret(2);
    EXPECT_EQ(harness.cursorReports.back(), std::make_pair(2, 1));
    harness.setCaret(4);
    EXPECT_EQ(harness.cursorReports.back(), std::make_pair(2, 3));
}

TEST(BasicCodeEditorView, ReportsTheSignatureHelpInsideACall)
{
    EditorTestHarness harness;
    // The opening parenthesis gets its pair, so the caret sits inside the call. End moves it past
    // the ")", and the report turns to nullopt.
    harness.type("TextWindow.WriteLine(");
    ASSERT_FALSE(harness.signatureReports.empty());
    ASSERT_TRUE(harness.signatureReports.back().has_value());
    EXPECT_EQ(harness.signatureReports.back()->entry.name, "WriteLine");
    harness.key(Qt::Key_End);
    EXPECT_FALSE(harness.signatureReports.back().has_value());
}

TEST(BasicCodeEditorView, RevealLinePutsTheCaretAtTheLineStart)
{
    EditorTestHarness harness(QStringLiteral("a\nbb\nccc\n"));
    harness.handle.revealLine(2);
    EXPECT_EQ(harness.view()->textCursor().position(), 2);
    harness.handle.revealLine(0);
    EXPECT_EQ(harness.view()->textCursor().position(), 2);
    harness.handle.revealLine(99);
    EXPECT_EQ(harness.view()->textCursor().position(), 9);
}

TEST(BasicCodeEditorView, TheRouterFollowsFocusAndKeepsTheEditorForMenus)
{
    EditorTestHarness harness(QStringLiteral("a\nb\n"));
    harness.view()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(BasicCodeEditorCommandRouter::focusedEditor(), harness.view());
    harness.setCaret(0);
    // The router acts on the focused editor. With the caret at 0, adding a cursor one line down
    // puts it at offset 2.
    BasicCodeEditorCommandRouter::addCursor(1);
    EXPECT_EQ(harness.view()->additionalCaretLocations(), std::vector<BasicUTF16Offset>{2});

    QLineEdit other(harness.window.get());
    other.show();
    other.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Once another widget has the focus, the router holds no editor, and its commands do nothing.
    EXPECT_EQ(BasicCodeEditorCommandRouter::focusedEditor(), nullptr);
    BasicCodeEditorCommandRouter::splitSelectionsIntoLines(); // does nothing, does not crash
}

TEST(BasicCodeEditorView, FindBarFindsAndReplacesAsOneUndoStep)
{
    EditorTestHarness harness(QStringLiteral("x = 1\ny = x + x\n"));
    harness.setCaret(0);
    harness.key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(harness.editor->findBar()->isVisible());
    harness.editor->findBar()->searchField()->setText("x");
    harness.editor->findBar()->replacementField()->setText("count");
    // All three "x" are replaced. The one undo afterwards shows the whole replacement was recorded
    // as one step.
    EXPECT_EQ(harness.editor->findBar()->replaceAll(), 3);
    EXPECT_EQ(harness.text, "count = 1\ny = count + count\n");
    harness.view()->undo();
    EXPECT_EQ(harness.text, "x = 1\ny = x + x\n");
}
