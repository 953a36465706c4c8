/*
 * Builds the editor: a find bar above a code text view, a syntax highlighter on its document, and
 * a coordinator for editor behaviour. It loads the bound text, breakpoints and completion entries,
 * and registers the text view with the handle. Later user edits are written back through the text
 * binding, followed by cursor, signature-help and completion updates. applyingInput_ marks text
 * set from the bindings so that it is not written back.
 */
#include "Editor/BasicCodeEditorView.hpp"

#include "Editor/BasicCodeEditorCoordinator.hpp"
#include "Editor/BasicCodeEditorHandle.hpp"
#include "Editor/BasicCodeTextView.hpp"
#include "Editor/BasicEditorFindBar.hpp"
#include "Editor/BasicSyntaxHighlighter.hpp"
#include "Editor/LineNumberRulerView.hpp"

#include <QVBoxLayout>

BasicCodeEditorView::BasicCodeEditorView(BasicCodeEditorInputs inputs, QWidget* parent)
    : BasicCodeEditor(std::move(inputs), parent), textView_(new BasicCodeTextView(this)),
      coordinator_(new BasicCodeEditorCoordinator(this)),
      highlighter_(new BasicSyntaxHighlighter(textView_->document())), findBar_(new BasicEditorFindBar(textView_, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(findBar_);
    layout->addWidget(textView_);
    textView_->setObjectName(QStringLiteral("BasicCodeTextView"));
    textView_->setAccessibleName(QStringLiteral("Code editor"));
    textView_->onFind = [this] { findBar_->open(); };

    // Entries are copied before the text is set, so the first highlighting pass already knows
    // them.
    copyCompletionEntries();
    applyingInput_ = true;
    if (inputs_.text.get) {
        const QString text = withLineFeeds(inputs_.text.get());
        textView_->prepareWrapping(text, true);
        textView_->setPlainText(text);
    }
    applyingInput_ = false;
    copyBreakpoints();
    if (inputs_.editorHandle) inputs_.editorHandle->setTextView(textView_);
    coordinator_->attach(textView_);
    // Signals are connected only after the initial text is in place.
    connect(textView_, &QPlainTextEdit::textChanged, this, &BasicCodeEditorView::textDidChange);
    connect(textView_, &BasicCodeTextView::selectionDidChange, this, &BasicCodeEditorView::selectionDidChange);
    // The snippet is inserted last, after the connections, so its insertion is written back and
    // reported like an edit.
    insertPendingSnippet();
}

BasicCodeEditorView::~BasicCodeEditorView()
{
    // The coordinator's callbacks hold it weakly; drop them before the text view goes.
    delete coordinator_;
    coordinator_ = nullptr;
}

void BasicCodeEditorView::setPathChooser(BasicFilePathPicker::Chooser chooser)
{
    coordinator_->pathChooser = std::move(chooser);
}

QString BasicCodeEditorView::withLineFeeds(const QString& text)
{
    if (!text.contains(u'\r')) return text;
    QString result = text;
    // CRLF is replaced before lone CR. Example: "a\r\nb\rc" becomes "a\nb\nc"; the other order
    // would turn CRLF into two line feeds.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

void BasicCodeEditorView::copyBreakpoints()
{
    QSet<int> lines;
    // A missing getter leaves no breakpoints.
    if (inputs_.breakpointLines)
        for (const int line : inputs_.breakpointLines()) lines.insert(line);
    textView_->setBreakpointLines(lines);
    textView_->onBreakpointToggle = inputs_.onBreakpointToggle;
}

void BasicCodeEditorView::copyCompletionEntries()
{
    // A missing getter counts as an empty list.
    static const std::vector<BasicLibraryEntry> none;
    const std::vector<BasicLibraryEntry>& entries = inputs_.completionEntries ? inputs_.completionEntries() : none;
    // Equal entries skip rebuilding the index and re-colouring.
    if (entries == coordinator_->completionEntries()) return;
    coordinator_->setCompletionEntries(entries);
    highlighter_->setCompletionEntries(entries); // the only change that re-colours everything
}

void BasicCodeEditorView::inputsChanged()
{
    if (inputs_.editorHandle) inputs_.editorHandle->setTextView(textView_);
    copyBreakpoints();
    copyCompletionEntries();
    if (inputs_.text.get) {
        const QString bound = withLineFeeds(inputs_.text.get());
        // The text is reloaded only when the bound text differs from the view's text.
        if (bound != textView_->text()) {
            const std::vector<BasicUTF16Range> previous = textView_->selectedRanges();
            applyingInput_ = true;
            textView_->prepareWrapping(bound, true);
            textView_->setPlainText(bound);
            applyingInput_ = false;
            const BasicUTF16Offset length = textView_->textLength();
            std::vector<BasicUTF16Range> clamped;
            for (BasicUTF16Range range : previous) {
                range.location = std::clamp<BasicUTF16Offset>(range.location, 0, length);
                // Old selections are clamped into the new text. Example: new length 5 turns {8, 3}
                // into {5, 0}.
                range.length = std::clamp<BasicUTF16Offset>(range.length, 0, length - range.location);
                clamped.push_back(range);
            }
            clamped = BasicEditorEditingSupport::normalized(std::move(clamped), length);
            if (clamped.size() > 1)
                textView_->setMultipleSelections(clamped);
            else {
                QTextCursor cursor = textView_->textCursor();
                cursor.setPosition(int(clamped.front().location));
                cursor.setPosition(int(clamped.front().end()), QTextCursor::KeepAnchor);
                textView_->setTextCursor(cursor);
            }
            textView_->viewport()->update();
            textView_->ruler()->update();
        }
    }
    textView_->ruler()->update();
    insertPendingSnippet();
}

void BasicCodeEditorView::insertPendingSnippet()
{
    if (!inputs_.pendingSnippet.get) return;
    const std::optional<QString> snippet = inputs_.pendingSnippet.get();
    if (!snippet) return;
    // The snippet is cleared before inserting, so any re-read caused by the insertion finds
    // nothing pending.
    if (inputs_.pendingSnippet.set) inputs_.pendingSnippet.set(std::nullopt);
    textView_->insertText(*snippet);
    coordinator_->reportAssistContext();
}

void BasicCodeEditorView::textDidChange()
{
    // Ignores text set from the bindings, and changes after the destructor has cleared the
    // coordinator.
    if (applyingInput_ || !coordinator_) return;
    if (inputs_.text.set) inputs_.text.set(textView_->text());
    // The view is registered again after each edit; setTextView does nothing when it is unchanged.
    if (inputs_.editorHandle) inputs_.editorHandle->setTextView(textView_);
    textView_->viewport()->update();
    textView_->ruler()->update();
    coordinator_->reportCursor();
    coordinator_->reportAssistContext();
    // An unforced request shows the list only after a dot or a typed word.
    coordinator_->showCompletionSuggestions(false);
}

void BasicCodeEditorView::selectionDidChange()
{
    if (applyingInput_ || !coordinator_) return;
    coordinator_->reportCursor();
    coordinator_->reportAssistContext();
    coordinator_->showCompletionSuggestions(false);
}
