#pragma once
// The plain editor: a QPlainTextEdit that keeps the editor contract (text written back, caret
// and signature help reported, pending snippets inserted) without highlighting or extra carets.
#include "Editor/BasicCodeEditor.hpp"

#include <QPlainTextEdit>

class BasicPlainCodeEditor : public BasicCodeEditor {
    Q_OBJECT
public:
    BasicPlainCodeEditor(BasicCodeEditorInputs inputs, QWidget* parent);
    ~BasicPlainCodeEditor() override;

    void inputsChanged() override;
    QPlainTextEdit* textView() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited();
    void reportCaret();
    void insertPendingSnippet();

    QPlainTextEdit* view_;
    bool applyingInput_ = false;
};

// The caret's 1-based line and column (UTF-16 units) in `text` at `caretUTF16Offset`.
struct BasicCaretPosition {
    int line = 1;
    int column = 1;
};
BasicCaretPosition basicCaretPosition(const QString& text, int caretUTF16Offset);
