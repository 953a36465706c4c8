/*
 * Binds a plain QPlainTextEdit to BasicCodeEditor's inputs. Edits go out through inputs_.text.set
 * and bound text comes in through inputsChanged. Every caret or selection move reports a 1-based
 * line and column and, when requested, signature help. A pending snippet is inserted at the caret
 * once and then cleared. applyingInput_ stops text loaded from the inputs from being sent back or
 * reported partway through.
 */
#include "Editor/BasicPlainCodeEditor.hpp"

#include "Editor/BasicCodeEditorCommandRouter.hpp"
#include "Editor/BasicCodeEditorHandle.hpp"
#include "EditorServices/BasicEditorAssistance.hpp"

#include <QEvent>
#include <QFontDatabase>
#include <QVBoxLayout>

BasicCaretPosition basicCaretPosition(const QString& text, int caretUTF16Offset)
{
    const int caret = std::clamp(caretUTF16Offset, 0, static_cast<int>(text.size()));
    const QStringView before = QStringView(text).left(caret);
    const int lastFeed = static_cast<int>(before.lastIndexOf(u'\n'));
    return {static_cast<int>(before.count(u'\n')) + 1, caret - lastFeed};
}

BasicPlainCodeEditor::BasicPlainCodeEditor(BasicCodeEditorInputs inputs, QWidget* parent)
    : BasicCodeEditor(std::move(inputs), parent), view_(new QPlainTextEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setObjectName("BasicCodeTextView");
    view_->setAccessibleName("Code editor");
    view_->setFrameShape(QFrame::NoFrame);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setTabChangesFocus(false);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(13 * 0.75);
    view_->setFont(font);
    view_->installEventFilter(this);
    // The initial text is set before textChanged is connected, so loading it is not written back.
    if (inputs_.text.get) view_->setPlainText(inputs_.text.get());
    connect(view_, &QPlainTextEdit::textChanged, this, &BasicPlainCodeEditor::textEdited);
    connect(view_, &QPlainTextEdit::cursorPositionChanged, this, &BasicPlainCodeEditor::reportCaret);
    connect(view_, &QPlainTextEdit::selectionChanged, this, &BasicPlainCodeEditor::reportCaret);
    if (inputs_.editorHandle) inputs_.editorHandle->setTextView(view_);
    insertPendingSnippet();
}

BasicPlainCodeEditor::~BasicPlainCodeEditor() { BasicCodeEditorCommandRouter::clearFocusedEditor(view_); }

void BasicPlainCodeEditor::inputsChanged()
{
    if (inputs_.text.get) {
        const QString bound = inputs_.text.get();
        // setPlainText resets the undo history and the caret, so it runs only when the bound text
        // differs.
        if (bound != view_->toPlainText()) {
            applyingInput_ = true;
            view_->setPlainText(bound);
            applyingInput_ = false;
            // The caret is reported once after the load, since applyingInput_ suppressed the
            // reports during it.
            reportCaret();
        }
    }
    insertPendingSnippet();
}

bool BasicPlainCodeEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_) {
        if (event->type() == QEvent::FocusIn)
            BasicCodeEditorCommandRouter::setFocusedEditor(view_, {});
        else if (event->type() == QEvent::FocusOut)
            BasicCodeEditorCommandRouter::clearFocusedEditor(view_);
    }
    // The focus events are only observed here; the base class decides whether they are consumed.
    return BasicCodeEditor::eventFilter(watched, event);
}

void BasicPlainCodeEditor::textEdited()
{
    if (applyingInput_) return;
    if (inputs_.text.set) inputs_.text.set(view_->toPlainText());
}

void BasicPlainCodeEditor::reportCaret()
{
    if (applyingInput_) return;
    const QString text = view_->toPlainText();
    const QTextCursor cursor = view_->textCursor();
    // The line and column come from the cursor position, while signature help below uses the
    // selection start.
    const BasicCaretPosition caret = basicCaretPosition(text, cursor.position());
    if (inputs_.onCursorChange) inputs_.onCursorChange(caret.line, caret.column);
    if (!inputs_.onSignatureHelpChange) return;
    // A static empty list keeps the reference valid when no completion entries are supplied.
    static const std::vector<BasicLibraryEntry> noEntries;
    const auto& entries = inputs_.completionEntries ? inputs_.completionEntries() : noEntries;
    const std::u16string_view utf16(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    inputs_.onSignatureHelpChange(
        BasicEditorAssistance::signatureHelp(utf16, static_cast<BasicUTF16Offset>(cursor.selectionStart()), entries));
}

void BasicPlainCodeEditor::insertPendingSnippet()
{
    if (!inputs_.pendingSnippet.get) return;
    const std::optional<QString> snippet = inputs_.pendingSnippet.get();
    if (!snippet) return;
    // The pending snippet is cleared before insertion, so a call back here caused by the
    // insertion's text change finds nothing to insert.
    if (inputs_.pendingSnippet.set) inputs_.pendingSnippet.set(std::nullopt);
    QTextCursor cursor = view_->textCursor();
    cursor.insertText(*snippet);
    view_->setTextCursor(cursor);
    reportCaret();
}
