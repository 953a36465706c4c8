/*
 * Adds a find and replace row that works directly on the text view's document and cursor. Searches
 * pass no case flag to QTextDocument::find, so they ignore case, and they wrap once around the
 * document when nothing lies past the cursor. Replacing the current match checks the selection
 * against the search text before moving on, and Replace All puts every insertion in one edit
 * block. Escape or Done hides the bar and returns focus to the text view.
 */
#include "Editor/BasicEditorFindBar.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

BasicEditorFindBar::BasicEditorFindBar(QPlainTextEdit* textView, QWidget* parent)
    : QWidget(parent), textView_(textView), search_(new QLineEdit(this)), replacement_(new QLineEdit(this)),
      status_(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    search_->setPlaceholderText(QStringLiteral("Find"));
    search_->setAccessibleName(QStringLiteral("Find"));
    replacement_->setPlaceholderText(QStringLiteral("Replace"));
    replacement_->setAccessibleName(QStringLiteral("Replace"));
    auto* previous = new QPushButton(QStringLiteral("Previous"), this);
    auto* next = new QPushButton(QStringLiteral("Next"), this);
    auto* replace = new QPushButton(QStringLiteral("Replace"), this);
    auto* all = new QPushButton(QStringLiteral("Replace All"), this);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    for (QWidget* widget :
         {static_cast<QWidget*>(search_), static_cast<QWidget*>(replacement_), static_cast<QWidget*>(previous),
          static_cast<QWidget*>(next), static_cast<QWidget*>(replace), static_cast<QWidget*>(all),
          static_cast<QWidget*>(status_), static_cast<QWidget*>(done)})
        row->addWidget(widget);
    connect(search_, &QLineEdit::returnPressed, this, [this] { findNext(); });
    connect(previous, &QPushButton::clicked, this, [this] { findNext(true); });
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(replace, &QPushButton::clicked, this, &BasicEditorFindBar::replaceCurrent);
    connect(all, &QPushButton::clicked, this, &BasicEditorFindBar::replaceAll);
    connect(done, &QPushButton::clicked, this, [this] {
        hide();
        textView_->setFocus();
    });
    hide();
}

void BasicEditorFindBar::open()
{
    const QString selected = textView_->textCursor().selectedText();
    // selectedText marks line breaks with U+2029, so a selection that spans lines is not used as
    // the search text.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) search_->setText(selected);
    show();
    search_->setFocus();
    search_->selectAll();
}

bool BasicEditorFindBar::findNext(bool backward)
{
    const QString needle = search_->text();
    status_->clear();
    // An empty search clears the status and leaves the selection unchanged.
    if (needle.isEmpty()) return false;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextCursor found = textView_->document()->find(needle, textView_->textCursor(), flags);
    // When nothing matches between the cursor and the end (or the start, when searching backward),
    // the search runs once more from the start (or the end).
    if (found.isNull()) {
        QTextCursor wrap(textView_->document());
        if (backward) wrap.movePosition(QTextCursor::End);
        found = textView_->document()->find(needle, wrap, flags);
    }
    if (found.isNull()) {
        status_->setText(QStringLiteral("Not found"));
        return false;
    }
    textView_->setTextCursor(found);
    return true;
}

void BasicEditorFindBar::replaceCurrent()
{
    QTextCursor cursor = textView_->textCursor();
    // Only a selection equal to the search text, ignoring case, is replaced; in every case the
    // call then moves on to the next match.
    if (cursor.hasSelection() && cursor.selectedText().compare(search_->text(), Qt::CaseInsensitive) == 0) {
        cursor.insertText(replacement_->text());
        textView_->setTextCursor(cursor);
    }
    findNext();
}

int BasicEditorFindBar::replaceAll()
{
    const QString needle = search_->text();
    if (needle.isEmpty()) return 0;
    int count = 0;
    QTextCursor edit(textView_->document());
    // An edit block on a separate cursor makes all the replacements one undo step.
    edit.beginEditBlock();
    QTextCursor found = textView_->document()->find(needle, 0);
    while (!found.isNull()) {
        found.insertText(replacement_->text());
        ++count;
        // Searching again from the end of the inserted text skips what was just written: needle
        // "a" with replacement "aa" on "a a" gives 2, not an endless loop.
        found = textView_->document()->find(needle, found);
    }
    edit.endEditBlock();
    status_->setText(QStringLiteral("%1 replaced").arg(count));
    return count;
}

void BasicEditorFindBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        textView_->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}
