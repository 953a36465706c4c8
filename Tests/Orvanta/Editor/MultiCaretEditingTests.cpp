// Extra carets: added by Ctrl+Alt clicks, typing and deleting at every caret as one undo step,
// whole characters as ICU cuts them, carets cleared by caret-moving keys and plain clicks.
#include "EditorTestHarness.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <gtest/gtest.h>

namespace {

// Clicking at the centre of the caret rectangle for an offset puts a caret at exactly that offset.
QPoint pointAt(const BasicCodeTextView& view, int offset)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(offset);
    return view.cursorRect(cursor).center();
}

} // namespace

TEST(MultiCaretEditing, TwoCtrlAltClicksThenTypingInsertsThreeTimesAndOneUndoRemovesThem)
{
    EditorTestHarness harness(QStringLiteral("alpha\nbeta\ngamma\n"));
    harness.setCaret(0);
    // Offset 6 is the start of "beta" and 11 the start of "gamma". Together with the caret at 0,
    // that makes three carets.
    QTest::mouseClick(harness.view()->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier,
                      pointAt(*harness.view(), 6));
    QTest::mouseClick(harness.view()->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier,
                      pointAt(*harness.view(), 11));
    ASSERT_EQ(harness.view()->allCaretLocations().size(), 3u);
    harness.type("x");
    EXPECT_EQ(harness.text, "xalpha\nxbeta\nxgamma\n");
    // All three insertions are recorded as one "Typing" step, so the single Ctrl+Z below removes
    // every inserted "x".
    EXPECT_EQ(harness.view()->undoActionName(), "Typing");
    EXPECT_EQ(harness.view()->allCaretLocations().size(), 3u) << "typing keeps the carets";
    harness.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(harness.text, "alpha\nbeta\ngamma\n");
}

TEST(MultiCaretEditing, BackspaceAndDeleteTakeWholeCharactersOnceAsICUCutsThem)
{
    // Each sample spans several UTF-16 units, and even several code points, yet ICU counts it as
    // one character.
    const QString samples[] = {
        QStringLiteral("\U0001F469\u200D\U0001F4BB"), // ZWJ sequence
        QStringLiteral("e\u0301"), // letter and combining accent
        QStringLiteral("\U0001F1E9\U0001F1EA"), // flag
    };
    for (const QString& sample : samples) {
        ASSERT_EQ(BasicUnicode::characterCount(sample.toStdString()), 1u) << "ICU sees one character";
        const QString source = "a" + sample + "b\nc" + sample + "\n";
        EditorTestHarness harness(source);
        // "a" takes one unit, so afterFirst is the offset just past the first copy.
        const int afterFirst = 1 + int(sample.size());
        // One caret after the character, one inside it (between code points), one after the second copy.
        const int inside = 1 + (sample[0].isHighSurrogate() ? 2 : 1);
        harness.coordinator()->setEditorSelections(
            {{afterFirst, 0}, {inside, 0}, {afterFirst + 3 + int(sample.size()), 0}});
        ASSERT_EQ(harness.view()->allCaretLocations().size(), 3u);
        harness.key(Qt::Key_Backspace);
        // The carets after and inside the first copy both fall in the same character, which is
        // deleted only once. Each copy disappears whole, leaving "ab\nc\n".
        EXPECT_EQ(harness.text, "ab\nc\n") << sample.toStdString();
        EXPECT_EQ(harness.view()->undoActionName(), "Delete Backward");
        harness.view()->undo();
        EXPECT_EQ(harness.text, source);

        harness.coordinator()->setEditorSelections({{1, 0}, {int(source.size()) - 1 - int(sample.size()), 0}});
        harness.key(Qt::Key_Delete);
        EXPECT_EQ(harness.text, "ab\nc\n") << sample.toStdString();
        EXPECT_EQ(harness.view()->undoActionName(), "Delete Forward");
    }
}

TEST(MultiCaretEditing, ACaretAtTheStartDeletesNothingThereAndNoCaretSplitsASurrogatePair)
{
    EditorTestHarness harness(QStringLiteral("ab\ncd\n\U0001F600"));
    // In "ab\ncd\n", the caret at 0 has nothing before it, and the caret at 4 removes the "c" at
    // 3.
    harness.coordinator()->setEditorSelections({{0, 0}, {4, 0}});
    harness.key(Qt::Key_Backspace);
    EXPECT_EQ(harness.text, "ab\nd\n\U0001F600");
    // After the deletion the emoji starts at 5, so 6 lies between its surrogates. The caret must
    // be moved to 5 and not left at 6.
    harness.coordinator()->setEditorSelections({{0, 0}, {6, 0}}); // inside the pair
    const auto carets = harness.view()->allCaretLocations();
    EXPECT_TRUE(std::find(carets.begin(), carets.end(), 6) == carets.end());
    EXPECT_TRUE(std::find(carets.begin(), carets.end(), 5) != carets.end());
}

TEST(MultiCaretEditing, CaretsAboveAndBelowAndCaretsThatMeetMerge)
{
    EditorTestHarness harness(QStringLiteral("abc\nabc\nabc\n"));
    harness.setCaret(5);
    harness.key(Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    harness.key(Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(harness.view()->allCaretLocations(), (std::vector<BasicUTF16Offset>{5, 1, 9}));
    harness.key(Qt::Key_Backspace);
    EXPECT_EQ(harness.text, "bc\nbc\nbc\n");
    // The carets now sit at 3, 0 and 6 in "bc\nbc\nbc\n". The carets at 3 and 6 delete the
    // newlines at 2 and 5, leaving carets at 2, 0 and 4.
    harness.key(Qt::Key_Backspace); // the caret at 0 deletes nothing; the others join lines
    EXPECT_EQ(harness.text, "bcbcbc\n");
    EXPECT_EQ(harness.view()->allCaretLocations(), (std::vector<BasicUTF16Offset>{2, 0, 4}));
}

TEST(MultiCaretEditing, CaretMovingKeysAndPlainClicksClearTheCarets)
{
    EditorTestHarness harness(QStringLiteral("abc\nabc\n"));
    harness.coordinator()->setEditorSelections({{2, 0}, {6, 0}});
    // Left moves the caret at 6 to 5, and the caret at 2 is discarded.
    harness.key(Qt::Key_Left);
    EXPECT_FALSE(harness.view()->hasAdditionalCarets());
    EXPECT_EQ(harness.view()->textCursor().position(), 5);
    harness.coordinator()->setEditorSelections({{2, 0}, {6, 0}});
    QTest::mouseClick(harness.view()->viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(*harness.view(), 1));
    EXPECT_FALSE(harness.view()->hasAdditionalCarets());
    EXPECT_EQ(harness.view()->textCursor().position(), 1);
}

TEST(MultiCaretEditing, SplitSelectionIntoLinesAndTypingReplacesEverySelection)
{
    EditorTestHarness harness(QStringLiteral("one\ntwo\nsix\n"));
    QTextCursor cursor = harness.view()->textCursor();
    cursor.setPosition(0);
    // The selection covers "one\ntwo\nsix" without the final newline, so it splits into exactly
    // three line selections.
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    harness.view()->setTextCursor(cursor);
    BasicCodeEditorCommandRouter::splitSelectionsIntoLines();
    EXPECT_EQ(harness.view()->selectedRanges().size(), 3u);
    harness.type("z");
    EXPECT_EQ(harness.text, "z\nz\nz\n");
    harness.view()->undo();
    EXPECT_EQ(harness.text, "one\ntwo\nsix\n");
}

TEST(MultiCaretEditing, ExtraCaretsBlinkWithThePrimaryCaret)
{
    EditorTestHarness harness(QStringLiteral("abc\nabc\n"));
    harness.coordinator()->setEditorSelections({{1, 0}, {5, 0}});
    EXPECT_TRUE(harness.view()->caretsVisible());
    // The view paints every caret itself while Qt's caret width is 0, which is what lets the extra
    // carets share the primary's blink state.
    EXPECT_EQ(harness.view()->cursorWidth(), 0) << "Qt's own caret is not drawn";
    const bool before = harness.view()->caretsVisible();
    // The visibility must flip within 5 s, which proves the carets blink rather than stay drawn.
    QTRY_VERIFY_WITH_TIMEOUT(harness.view()->caretsVisible() != before, 5000);
}
