#pragma once
// The code editor text view that has keyboard focus, process-wide, so that menu commands (Edit's
// caret items) reach it. A text view registers itself with its handlers when it gains focus and
// unregisters when it loses it.
#include <QPlainTextEdit>

#include <functional>

struct BasicCodeEditorCommandHandlers {
    // Adds a caret on the previous (-1) or next (+1) line of each selection.
    std::function<void(int lineOffset)> onAddCursor;
    // Replaces each multi-line selection by one selection per line.
    std::function<void()> onSplitSelectionsIntoLines;
};

class BasicCodeEditorCommandRouter {
public:
    static QPlainTextEdit* focusedEditor();
    static void setFocusedEditor(QPlainTextEdit* view, BasicCodeEditorCommandHandlers handlers);
    // Clears the focused editor only when it is `view` (a later focus may already have taken over).
    static void clearFocusedEditor(QPlainTextEdit* view);

    // The menu commands: nothing without a focused editor or without the handler.
    static void addCursor(int lineOffset);
    static void splitSelectionsIntoLines();
};
