#pragma once
// The editor the main window places in its editor workspace, and the one factory that makes it.
// The inputs are the window's bindings: two-way ones as a getter and a setter, one-way ones as
// getters, callbacks as optional functions. The window calls `inputsChanged()` whenever one of
// the bound values changed outside the editor (another tab's text, a pending snippet, new
// entries or breakpoints); the editor then re-reads them.
//
// Contract (what the window relies on):
// - every edit is written back through `text.set`;
// - after every text change and every selection change: `onCursorChange(line, column)` (1-based
//   line = line-feed-separated pieces before the caret; 1-based column in UTF-16 units after
//   the last line feed before the caret), then `onSignatureHelpChange` with
//   BasicEditorAssistance::signatureHelp over its text, the selection start and
//   `completionEntries()`;
// - whenever `inputsChanged()` finds `pendingSnippet.get()` holding text: insert it at the
//   current selection (replacing it; at every caret as one edit when several are active), call
//   `pendingSnippet.set(std::nullopt)`, report the signature help again;
// - a click on a line-number gutter line calls `onBreakpointToggle(line)`;
// - `editorHandle->setTextView(view)` once the text view exists.
#include "EditorServices/BasicLibraryEntry.hpp"
#include "EditorServices/BasicSignatureHelp.hpp"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class BasicCodeEditorHandle;

template <typename Value> struct BasicCodeEditorBinding {
    std::function<Value()> get;
    std::function<void(const Value&)> set;
};

struct BasicCodeEditorInputs {
    BasicCodeEditorBinding<QString> text;
    BasicCodeEditorBinding<std::optional<QString>> pendingSnippet;
    std::function<const std::vector<BasicLibraryEntry>&()> completionEntries;
    BasicCodeEditorHandle* editorHandle = nullptr;
    std::function<std::set<int>()> breakpointLines;
    std::function<void(int line)> onBreakpointToggle;
    std::function<void(int line, int column)> onCursorChange;
    std::function<void(const std::optional<BasicSignatureHelp>&)> onSignatureHelpChange;
};

class BasicCodeEditor : public QWidget {
    Q_OBJECT
public:
    BasicCodeEditor(BasicCodeEditorInputs inputs, QWidget* parent);
    ~BasicCodeEditor() override;

    const BasicCodeEditorInputs& inputs() const { return inputs_; }
    // Re-read the bound values (see above).
    virtual void inputsChanged() = 0;

protected:
    BasicCodeEditorInputs inputs_;
};

// The one place that decides which editor the window builds. The window builds a fresh editor
// for each selected document (the editor's identity is the document's id).
BasicCodeEditor* makeBasicCodeEditor(BasicCodeEditorInputs inputs, QWidget* parent);
