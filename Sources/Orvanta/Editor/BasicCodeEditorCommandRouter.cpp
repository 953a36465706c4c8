/*
 * Keeps one process-wide record of the focused text view and its command handlers.
 * setFocusedEditor replaces it and clearFocusedEditor resets it. The menu commands forward to a
 * handler only while the recorded view still exists.
 */
#include "Editor/BasicCodeEditorCommandRouter.hpp"

#include <QPointer>

namespace {
struct FocusedEditor {
    // A QPointer empties itself when the view is destroyed, so commands stop even if the view
    // never unregistered.
    QPointer<QPlainTextEdit> view;
    BasicCodeEditorCommandHandlers handlers;
};

// GUI thread only, like the views it refers to.
FocusedEditor& focused()
{
    // A function-local static, created on first use and shared by every call.
    static FocusedEditor editor;
    return editor;
}
} // namespace

QPlainTextEdit* BasicCodeEditorCommandRouter::focusedEditor() { return focused().view.data(); }

void BasicCodeEditorCommandRouter::setFocusedEditor(QPlainTextEdit* view, BasicCodeEditorCommandHandlers handlers)
{
    focused() = FocusedEditor{view, std::move(handlers)};
}

void BasicCodeEditorCommandRouter::clearFocusedEditor(QPlainTextEdit* view)
{
    if (focused().view == view) focused() = FocusedEditor{};
}

void BasicCodeEditorCommandRouter::addCursor(int lineOffset)
{
    FocusedEditor& editor = focused();
    // Both conditions are needed: a handler can outlive its view, and a registration may carry no
    // handler.
    if (editor.view && editor.handlers.onAddCursor) editor.handlers.onAddCursor(lineOffset);
}

void BasicCodeEditorCommandRouter::splitSelectionsIntoLines()
{
    FocusedEditor& editor = focused();
    if (editor.view && editor.handlers.onSplitSelectionsIntoLines) editor.handlers.onSplitSelectionsIntoLines();
}
