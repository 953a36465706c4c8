/*
 * Lets the window reach the live text view and move its caret to a given line.
 */
#include "Editor/BasicCodeEditorHandle.hpp"

#include <QTextBlock>

BasicCodeEditorHandle::BasicCodeEditorHandle(QObject* parent) : QObject(parent) { }

void BasicCodeEditorHandle::setTextView(QPlainTextEdit* view)
{
    // Setting the same view again neither reconnects nor signals.
    if (textView_ == view) return;
    // Connections from the previous view are dropped, so its destruction no longer signals.
    if (textView_) disconnect(textView_, nullptr, this, nullptr);
    textView_ = view;
    // Destruction re-emits textViewChanged, by which time the QPointer reads empty.
    if (view) connect(view, &QObject::destroyed, this, &BasicCodeEditorHandle::textViewChanged);
    emit textViewChanged();
}

void BasicCodeEditorHandle::revealLine(int line)
{
    if (!textView_ || line < 1) return;
    QTextDocument* document = textView_->document();
    QTextBlock block = document->findBlockByNumber(std::min(line, document->blockCount()) - 1);
    if (!block.isValid()) block = document->lastBlock();
    QTextCursor cursor(block);
    textView_->setTextCursor(cursor);
    textView_->ensureCursorVisible();
}
