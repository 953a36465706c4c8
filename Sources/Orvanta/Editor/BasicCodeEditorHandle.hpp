#pragma once
// The main window's way to the live editor text view: the run flow reads its text, the debugger
// reveals lines. The editor view fills `textView` when it is created; it empties itself when
// the view is destroyed.
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>

class BasicCodeEditorHandle : public QObject {
    Q_OBJECT
public:
    explicit BasicCodeEditorHandle(QObject* parent = nullptr);

    QPlainTextEdit* textView() const { return textView_.data(); }
    void setTextView(QPlainTextEdit* view);

    // Caret (empty selection) at the start of the 1-based line, clamped to the last line, and
    // scrolled into view. Nothing without a text view or for a line below 1.
    void revealLine(int line);

signals:
    void textViewChanged();

private:
    QPointer<QPlainTextEdit> textView_;
};
