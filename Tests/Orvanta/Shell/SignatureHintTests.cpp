// The signature hint over the editor, driven by typing into the real window.
#include "ShellTestSupport.hpp"

#include "Editor/BasicCodeEditorHandle.hpp"
#include "Editor/BasicPlainCodeEditor.hpp"
#include "Shell/OrvantaEditorWorkspace.hpp"
#include "Shell/OrvantaMainWindow.hpp"
#include "Shell/OrvantaSignatureHint.hpp"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>

namespace {
// Shows a real main window and waits until it is exposed. It then empties the editor's text view
// with select-all and Delete, so each test types into a blank document.
struct EditorWindow {
    EditorWindow() : window(std::make_unique<ScriptedDocumentDialogs>())
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        view = window.state().editorHandle->textView();
        view->setFocus();
        view->selectAll();
        QTest::keyClick(view, Qt::Key_Delete);
    }
    OrvantaSignatureHint* hint() { return window.editorWorkspace()->signatureHint(); }

    OrvantaMainWindow window;
    QPlainTextEdit* view = nullptr;
};
} // namespace

TEST(SignatureHint, ShowsTheCalledMethodAndFollowsTheArguments)
{
    EditorWindow editor;
    QTest::keyClicks(editor.view, "TextWindow.WriteLine(");
    ASSERT_TRUE(editor.window.state().currentSignatureHelp.has_value());
    // Typing up to the open parenthesis is enough to show the card.
    ASSERT_TRUE(editor.hint()->isVisible());
    EXPECT_EQ(editor.hint()->nameText(), "TextWindow.WriteLine");
    EXPECT_TRUE(editor.hint()->signatureText().startsWith("WriteLine("))
        << editor.hint()->signatureText().toStdString();
    EXPECT_TRUE(editor.hint()->parameterText().startsWith("Parameter 1: "))
        << editor.hint()->parameterText().toStdString();
    EXPECT_GT(editor.hint()->parameterText().size(), QString("Parameter 1: ").size());
    EXPECT_EQ(editor.window.cursorText(), "Ln 1, Col 22");

    // Closing the call with its argument and parenthesis ends signature help.
    QTest::keyClicks(editor.view, "\"a\")");
    EXPECT_FALSE(editor.window.state().currentSignatureHelp.has_value());
    EXPECT_FALSE(editor.hint()->isVisible()) << "the closing parenthesis removes the card";
}

TEST(SignatureHint, ClicksPassThroughTheCardToTheEditor)
{
    EditorWindow editor;
    QTest::keyClicks(editor.view, "GraphicsWindow.DrawLine(");
    ASSERT_TRUE(editor.hint()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(editor.hint()->y(), 12, 5000); // slid in below the top edge
    QWidget* host = editor.hint()->parentWidget();
    // QRect::right() is x + width - 1, which is why the 12-pixel margin check has an extra -1.
    EXPECT_EQ(editor.hint()->geometry().right(), host->width() - 12 - 1) << "12 pixels from the right edge";
    const QPoint centre = editor.hint()->geometry().center();
    // The widget found under the card's centre must be the editor or one of its children, so the
    // card itself takes no mouse hits.
    QWidget* target = host->childAt(centre);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(editor.view->isAncestorOf(target) || target == editor.view)
        << "the widget under the card is " << target->metaObject()->className();
}

TEST(SignatureHint, SwitchingTabsHidesTheCard)
{
    EditorWindow editor;
    QTest::keyClicks(editor.view, "TextWindow.WriteLine(");
    ASSERT_TRUE(editor.hint()->isVisible());
    // Opening a new file switches tabs, and the card must hide.
    editor.window.actions().newFile();
    EXPECT_FALSE(editor.hint()->isVisible());
    EXPECT_EQ(editor.window.editorWorkspace()->headerTitle(), "Untitled.sb") << "an untitled document's header";
}

TEST(SignatureHint, CaretPositionsCountLineFeedsAndUTF16Units)
{
    struct Case {
        const char* text;
        int caret;
        int line;
        int column;
    } cases[] = {{"", 0, 1, 1},      {"abc", 3, 1, 4},   {"a\nbc", 2, 2, 1},
                 {"a\nbc", 4, 2, 3}, {"a\n\n", 3, 3, 1}, {"ab", 99, 1, 3}};
    // Lines and columns are 1-based. A caret past the end, such as 99 in "ab", counts as the end
    // and gives column 3. A caret just after a line feed starts the next line at column 1.
    for (const Case& c : cases) {
        const BasicCaretPosition position = basicCaretPosition(QString::fromUtf8(c.text), c.caret);
        EXPECT_EQ(position.line, c.line) << c.text << " at " << c.caret;
        EXPECT_EQ(position.column, c.column) << c.text << " at " << c.caret;
    }
    // A character outside the basic plane counts two units.
    EXPECT_EQ(basicCaretPosition(QString::fromUtf8("😀x"), 3).column, 4);
}
