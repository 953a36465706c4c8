// The editor's keys win over menu actions with the same keys; the context menu starts with the
// breakpoint of the clicked line.
#include "EditorTestHarness.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

TEST(EditorKeys, EditorShortcutsWorkEvenWithAMenuActionOnTheSameKeys)
{
    EditorTestHarness harness(QStringLiteral("item = 1\nitem = item + 1\n' note\n"));
    int menuFired = 0;
    // Each of these window-wide actions claims a key the editor also uses, and menuFired counts
    // any that fire. It must stay 0 for the editor's handling to have won.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_D), QKeySequence(Qt::CTRL | Qt::Key_Slash),
                                     QKeySequence(Qt::CTRL | Qt::META | Qt::Key_G)}) {
        auto* action = new QAction(harness.window.get());
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, [&] { ++menuFired; });
        harness.window->addAction(action);
    }
    harness.setCaret(1);
    // Offset 1 is inside "item" (0–4), so the first Ctrl+D selects that word.
    harness.key(Qt::Key_D, Qt::ControlModifier); // the word at the caret
    EXPECT_EQ(harness.view()->selectedRanges(), (std::vector<BasicUTF16Range>{{0, 4}}));
    harness.key(Qt::Key_D, Qt::ControlModifier); // and its next occurrence
    // The next occurrence starts at 9, right after "item = 1\n".
    EXPECT_EQ(harness.view()->selectedRanges(), (std::vector<BasicUTF16Range>{{0, 4}, {9, 4}}));
    harness.key(Qt::Key_G, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(harness.view()->selectedRanges(), (std::vector<BasicUTF16Range>{{0, 4}, {9, 4}, {16, 4}}));
    // Typing replaces all three selections at once, renaming every "item".
    harness.type("n");
    EXPECT_EQ(harness.text, "n = 1\nn = n + 1\n' note\n");

    harness.setCaret(0);
    harness.key(Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(harness.text, "' n = 1\nn = n + 1\n' note\n");
    // Ctrl+Shift+? toggles the same line back. The undo that follows restores the comment, which
    // shows the uncomment was recorded as one undo step.
    QTest::keyClick(harness.view(), Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(harness.text, "n = 1\nn = n + 1\n' note\n");
    harness.view()->undo();
    EXPECT_EQ(harness.text, "' n = 1\nn = n + 1\n' note\n");
    EXPECT_EQ(menuFired, 0);
}

TEST(EditorKeys, CommentTogglingWithExtraCaretsTogglesTheSelectionOnceAndDropsThem)
{
    EditorTestHarness harness(QStringLiteral("a\nb\n"));
    harness.setCaret(0);
    // The primary caret stays at 0, and a second caret is added at 2, the start of "b".
    harness.coordinator()->setEditorSelections({{0, 0}, {2, 0}});
    ASSERT_TRUE(harness.view()->hasAdditionalCarets());
    const int before = harness.view()->document()->availableUndoSteps();
    harness.key(Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(harness.text, "' a\nb\n"); // the selection is the primary caret's
    EXPECT_FALSE(harness.view()->hasAdditionalCarets());
    EXPECT_EQ(harness.view()->document()->availableUndoSteps(), before + 1);
    harness.view()->undo();
    EXPECT_EQ(harness.text, "a\nb\n");
}

TEST(EditorContextMenu, OffersTheBreakpointOfTheClickedLineFirst)
{
    QString source;
    for (int line = 1; line <= 20; ++line) source += QStringLiteral("x%1 = %1\n").arg(line);
    EditorTestHarness harness(source);
    QTextCursor line12(harness.view()->document()->findBlockByNumber(11));
    const QPoint point = harness.view()->cursorRect(line12).center();
    std::unique_ptr<QMenu> menu(harness.view()->createEditorContextMenu(point));
    EXPECT_EQ(menu->title(), "Line 12");
    ASSERT_GE(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "Add Breakpoint");
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    menu->actions()[0]->trigger();
    EXPECT_EQ(harness.toggles, std::vector<int>{12});

    // The breakpoint list only reaches the view after inputsChanged(), and only then does the
    // first action flip to "Remove Breakpoint".
    harness.breakpoints = {12};
    harness.editor->inputsChanged();
    menu.reset(harness.view()->createEditorContextMenu(point));
    EXPECT_EQ(menu->actions()[0]->text(), "Remove Breakpoint");

    harness.text.clear();
    harness.editor->inputsChanged();
    menu.reset(harness.view()->createEditorContextMenu(QPoint(40, 200)));
    EXPECT_EQ(menu->title(), "Line 1");
}
