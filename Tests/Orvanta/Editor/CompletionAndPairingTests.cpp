// The completion list under the caret and bracket pairing, typed through real key events.
#include "EditorTestHarness.hpp"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>

TEST(CompletionList, ListsALibrarysMembersForThePrefixAfterItsDot)
{
    EditorTestHarness harness;
    harness.type("TextWindow.Read");
    // The candidates end in "(". The list is a child of the top-level window and must leave the
    // focus with the view.
    ASSERT_TRUE(harness.coordinator()->isCompletionListShown());
    EXPECT_EQ(harness.coordinator()->completionCandidates(), (QStringList{"ReadKey(", "ReadLine(", "ReadNumber("}));
    EXPECT_EQ(harness.coordinator()->completionList()->height(), 95);
    EXPECT_EQ(harness.coordinator()->completionList()->width(), 310);
    EXPECT_EQ(harness.coordinator()->completionList()->parentWidget(), harness.window.get());
    EXPECT_TRUE(harness.view()->hasFocus()) << "the list took the focus";
    const QRect caret = harness.view()->cursorRect();
    const QPoint below = harness.view()->viewport()->mapTo(harness.window.get(), caret.bottomLeft());
    // cursorRect is in viewport coordinates, so it is mapped into the window's coordinates. The
    // list sits one pixel below the caret's bottom-left corner.
    EXPECT_EQ(harness.coordinator()->completionList()->y(), below.y() + 1);
}

TEST(CompletionList, FollowsItsCaretWhenTheTextScrolls)
{
    QString source;
    for (int i = 0; i < 200; ++i) source += QStringLiteral("x = %1\n").arg(i);
    EditorTestHarness harness(source);
    // The caret goes at the start of block 10, so scrolling moves the caret, and the list with it,
    // upward.
    harness.setCaret(int(harness.view()->document()->findBlockByNumber(10).position()));
    harness.type("TextWindow.Read");
    ASSERT_TRUE(harness.coordinator()->isCompletionListShown());
    const int before = harness.coordinator()->completionList()->y();
    harness.view()->verticalScrollBar()->setValue(3);
    EXPECT_LT(harness.coordinator()->completionList()->y(), before);
}

TEST(CompletionList, ReturnAcceptsAMethodWithItsParenthesesAndTheCaretInside)
{
    EditorTestHarness harness;
    harness.type("TextWindow.WriteL");
    harness.key(Qt::Key_Return);
    EXPECT_EQ(harness.text, "TextWindow.WriteLine()");
    // "TextWindow.WriteLine(" is 21 units, so the caret lands between the inserted parentheses.
    EXPECT_EQ(harness.view()->textCursor().position(), 21);
    EXPECT_FALSE(harness.coordinator()->isCompletionListShown());
}

TEST(CompletionList, ShowsNothingInStringsAndLeavesOutTheTypedWord)
{
    EditorTestHarness harness;
    harness.type("x = \"TextWindow.Wr");
    EXPECT_FALSE(harness.coordinator()->isCompletionListShown());
    // This closes the string and moves to a new line, where a comment follows.
    harness.type("\"");
    harness.key(Qt::Key_Return);
    harness.type("' TextWindow.Wr");
    EXPECT_FALSE(harness.coordinator()->isCompletionListShown());
    harness.key(Qt::Key_Return);
    harness.type("else");
    ASSERT_TRUE(harness.coordinator()->isCompletionListShown());
    EXPECT_TRUE(harness.coordinator()->completionCandidates().contains("ElseIf"));
    // "Else" matches the typed word exactly, so it is left out, while the longer "ElseIf" is kept.
    EXPECT_FALSE(harness.coordinator()->completionCandidates().contains("Else"));
    harness.key(Qt::Key_Escape);
    EXPECT_FALSE(harness.coordinator()->isCompletionListShown());
    EXPECT_TRUE(harness.text.endsWith("else"));
}

TEST(CompletionList, MetaAltDownStopsAtTheEighthRowAndCtrlSpaceOpensIt)
{
    EditorTestHarness harness;
    harness.type("Shapes.");
    // With more than eight candidates, the list height stays at the eight-row value.
    ASSERT_GT(harness.coordinator()->completionCandidates().size(), 8);
    EXPECT_EQ(harness.coordinator()->completionList()->height(), 8 * 27 + 14);
    for (int i = 0; i < 12; ++i) harness.key(Qt::Key_Down, Qt::MetaModifier | Qt::AltModifier);
    // Twelve presses stop at index 7 and do not run past it.
    EXPECT_EQ(harness.coordinator()->selectedCompletionIndex(), 7);
    harness.key(Qt::Key_Escape);
    harness.type(" ");
    EXPECT_FALSE(harness.coordinator()->isCompletionListShown());
    // After a space, nothing is listed until Ctrl+Space asks for it. Adding Shift to
    // Meta+Alt+Space does not open the list.
    harness.key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(harness.coordinator()->isCompletionListShown());
    harness.key(Qt::Key_Escape);
    harness.key(Qt::Key_Space, Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_FALSE(harness.coordinator()->isCompletionListShown());
}

TEST(CompletionList, AClickOnARowAcceptsIt)
{
    EditorTestHarness harness;
    harness.type("TextWindow.Read");
    QPushButton* second = harness.coordinator()->completionList()->rowButton(1);
    ASSERT_NE(second, nullptr);
    // A row button that took focus would pull it away from the text view.
    EXPECT_EQ(second->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(second, Qt::LeftButton);
    // Row 1 is ReadLine, the second candidate.
    EXPECT_EQ(harness.text, "TextWindow.ReadLine()");
}

TEST(CompletionList, QualifierIsTheIdentifierRightBeforeTheLastDot)
{
    EXPECT_EQ(BasicCodeEditorCoordinator::qualifier(u"TextWindow.Wr"), QString("TextWindow"));
    EXPECT_EQ(BasicCodeEditorCoordinator::qualifier(u"a.b.c"), QString("b"));
    EXPECT_EQ(BasicCodeEditorCoordinator::qualifier(u"  TextWindow.Wr"), QString("TextWindow"));
    EXPECT_EQ(BasicCodeEditorCoordinator::qualifier(u"x = TextWindow."), QString("TextWindow"));
    // A number or a dot with no identifier before it has no qualifier, and neither does text
    // without a dot.
    EXPECT_EQ(BasicCodeEditorCoordinator::qualifier(u"x = 3.1"), std::nullopt);
    EXPECT_EQ(BasicCodeEditorCoordinator::qualifier(u"f(.5"), std::nullopt);
    EXPECT_EQ(BasicCodeEditorCoordinator::qualifier(u"Wr"), std::nullopt);
}

TEST(CompletionList, IndentedLinesListTheLibrarysMembers)
{
    EditorTestHarness harness(QStringLiteral("If x Then\n  \nEndIf\n"));
    // "If x Then\n" is 10 units, so offset 12 is the end of the two-space line.
    harness.setCaret(12);
    harness.type("TextWindow.Read");
    EXPECT_EQ(harness.coordinator()->completionCandidates(), (QStringList{"ReadKey(", "ReadLine(", "ReadNumber("}));
}

TEST(BracketPairing, PairsOpeningAndStepsOverClosingParentheses)
{
    EditorTestHarness harness;
    harness.type("f(");
    EXPECT_EQ(harness.text, "f()");
    // "(" inserts its pair, and the caret stays between the two.
    EXPECT_EQ(harness.view()->textCursor().position(), 2);
    harness.type(")");
    EXPECT_EQ(harness.text, "f()");
    // A ")" typed just before an existing ")" steps over it without inserting.
    EXPECT_EQ(harness.view()->textCursor().position(), 3);
    harness.type(")");
    // With no ")" ahead of the caret, the typed one is inserted.
    EXPECT_EQ(harness.text, "f())");
    harness.type(" \"(");
    // After an opening quote, "(" is inside a string and gets no pair.
    EXPECT_EQ(harness.text, "f()) \"(");
}

TEST(BracketPairing, ReplacesASelectedWordAndPairsCommittedText)
{
    EditorTestHarness harness(QStringLiteral("abc def"));
    QTextCursor cursor = harness.view()->textCursor();
    cursor.setPosition(4);
    // Offsets 4 to 7 select "def". Typing "(" replaces it with "()", and the caret ends up at 5.
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    harness.view()->setTextCursor(cursor);
    harness.type("(");
    EXPECT_EQ(harness.text, "abc ()");
    EXPECT_EQ(harness.view()->textCursor().position(), 5);

    QInputMethodEvent commit;
    commit.setCommitString("(");
    QApplication::sendEvent(harness.view(), &commit);
    // Text committed by an input method is paired the same way at the caret, which is at 5.
    EXPECT_EQ(harness.text, "abc (())");
}
