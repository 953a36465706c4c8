/*
 * Drives one code editor text view through callbacks installed by attach. After text or selection
 * changes it sends cursor and signature-help reports to the editor view's inputs. It runs the
 * completion list: it finds the identifier before the caret, queries the index, shows a popup in
 * window coordinates and inserts the chosen candidate. It also pairs parentheses, handles the
 * editor shortcuts and caret commands, and opens the path picker. Every change of selections goes
 * through setEditorSelections, which normalises the ranges, keeps the last given range primary,
 * repaints and reports.
 */
#include "Editor/BasicCodeEditorCoordinator.hpp"

#include "Editor/BasicCodeEditorView.hpp"
#include "Editor/BasicCodeTextView.hpp"
#include "Editor/BasicCompletionListView.hpp"
#include "Editor/BasicEditorKeys.hpp"
#include "Editor/BasicEditorText.hpp"
#include "Editor/LineNumberRulerView.hpp"
#include "EditorServices/BasicEditorAssistance.hpp"
#include "EditorServices/BasicMultiCursorEditing.hpp"
#include "EditorServices/BasicStringCommentRegions.hpp"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace {

// ASCII letters, digits and underscore only; any other unit ends an identifier.
bool isIdentifierUnit(QChar unit)
{
    const char16_t c = unit.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

// A single identifier unit or a dot keeps an open list, since the word is still being typed;
// anything else hides it. That includes an empty replacement such as a deletion, or a paste.
// textDidChange may show the list again afterwards.
bool keepsCompletionList(const QString& replacement)
{
    return replacement.size() == 1 && (isIdentifierUnit(replacement[0]) || replacement[0] == u'.');
}

// When the previous block ends in this state, a string runs on into the current line, so the
// string/comment check must scan from the document start.
constexpr int continuesStringState = 1; // the highlighter's block state

} // namespace

// entries_ is declared before index_, so the index is built over the still-empty entries vector.
BasicCodeEditorCoordinator::BasicCodeEditorCoordinator(BasicCodeEditorView* parent)
    : QObject(parent), parent_(parent), index_(std::make_unique<BasicCompletionIndex>(entries_))
{
}

// The list is parented to the window, not to this object, so it is deleted here to avoid outliving
// the coordinator.
BasicCodeEditorCoordinator::~BasicCodeEditorCoordinator() { delete completionList_; }

void BasicCodeEditorCoordinator::attach(BasicCodeTextView* textView)
{
    editor_ = textView;
    // Every callback holds this weakly, so it does nothing once the coordinator is gone.
    QPointer<BasicCodeEditorCoordinator> self(this);
    textView->onManualCompletion = [self] {
        if (self) self->showCompletionSuggestions(true);
    };
    // The key callbacks report false (not handled) when the coordinator is gone.
    textView->onCompletionKey = [self](QKeyEvent& event) { return self && self->handleCompletionKey(event); };
    textView->wantsCompletionKey = [self](const QKeyEvent& event) { return self && self->wantsCompletionKey(event); };
    textView->onEditorShortcut = [self](QKeyEvent& event) { return self && self->handleEditorShortcut(event); };
    textView->onAddCursor = [self](int lineOffset) {
        if (self) self->addCursor(lineOffset);
    };
    textView->onAddCursorAt = [self](BasicUTF16Offset offset) {
        if (self) self->addCursorAt(offset);
    };
    textView->onSplitSelectionsIntoLines = [self] {
        if (self) self->splitSelectionsIntoLines();
    };
    textView->onShouldChangeText = [self](BasicUTF16Range range, const QString& replacement) {
        // With no coordinator the change is allowed, so typing never stalls.
        return !self || self->shouldChangeText(range, replacement);
    };
    textView->onInsertNewline = [self] { return self && self->activatePathPickerIfNeeded(); };
    // The list stays beside its caret while the text scrolls.
    const auto follow = [this] {
        if (isCompletionListShown()) presentCompletionPopover();
    };
    // Connected with this as context, so the connections end when the coordinator is destroyed.
    connect(textView->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(textView->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(textView, &BasicCodeTextView::focusedEditorChanged, this, [this] {
        // Losing focus hides the list; it only hides, and it is not shown again here.
        if (editor_ && !editor_->hasFocus()) hideCompletionSuggestions();
    });
}

void BasicCodeEditorCoordinator::setCompletionEntries(const std::vector<BasicLibraryEntry>& entries)
{
    entries_ = entries;
    // The index is rebuilt over the new entries each time they are replaced.
    index_ = std::make_unique<BasicCompletionIndex>(entries_);
}

// MARK: reports

void BasicCodeEditorCoordinator::reportCursor()
{
    if (!editor_ || !parent_->inputs().onCursorChange) return;
    const BasicUTF16Offset caret = std::min(editor_->selectedRange().location, editor_->textLength());
    const QTextBlock block = editor_->document()->findBlock(int(caret));
    parent_->inputs().onCursorChange(block.blockNumber() + 1, int(caret - block.position()) + 1);
}

void BasicCodeEditorCoordinator::reportAssistContext()
{
    if (!editor_ || !parent_->inputs().onSignatureHelpChange) return;
    const QString text = editor_->text();
    parent_->inputs().onSignatureHelpChange(
        BasicEditorAssistance::signatureHelp(BasicEditorText::view(text), editor_->selectedRange().location, entries_));
}

// MARK: completion

BasicUTF16Range BasicCodeEditorCoordinator::identifierRange(QStringView text, BasicUTF16Offset caret)
{
    // The caret is clamped into the text, then the start walks back over identifier units.
    // Example: "print fo" with caret 8 gives {6, 2}.
    caret = std::clamp<BasicUTF16Offset>(caret, 0, text.size());
    BasicUTF16Offset start = caret;
    while (start > 0 && isIdentifierUnit(text[start - 1])) --start;
    return {start, caret - start};
}

std::optional<QString> BasicCodeEditorCoordinator::qualifier(QStringView currentLine)
{
    // The identifier right before the last dot, so indented lines and assignments qualify too.
    const qsizetype lastDot = currentLine.lastIndexOf(u'.');
    if (lastDot < 0) return std::nullopt;
    const BasicUTF16Range name = identifierRange(currentLine, lastDot);
    // A dot after a number, as in "1.5", has a digit-led name and gives no qualifier.
    if (name.length == 0 || currentLine[name.location].isDigit()) return std::nullopt;
    return currentLine.mid(name.location, name.length).toString();
}

bool BasicCodeEditorCoordinator::isCompletionListShown() const
{
    // Candidates alone are not enough: the list view may have been hidden or not yet made.
    return !completionCandidates_.isEmpty() && completionList_ && completionList_->isVisible();
}

void BasicCodeEditorCoordinator::showCompletionSuggestions(bool force)
{
    if (!editor_) return hideCompletionSuggestions();
    // Completion only works with one caret and one selection.
    if (editor_->hasAdditionalCarets() || editor_->selectedRanges().size() > 1) return hideCompletionSuggestions();
    const BasicUTF16Offset caret = std::min(editor_->selectedRange().location, editor_->textLength());
    const QTextBlock block = editor_->document()->findBlock(int(caret));
    const QString blockText = block.text();
    // Only the block text up to the caret counts. Example: "x = Ma|th" gives line "x = Ma" and
    // prefix "Ma".
    const QStringView line = QStringView(blockText).left(caret - block.position());
    const BasicUTF16Range word = identifierRange(line, line.size());
    const QStringView prefix = line.mid(word.location, word.length);
    // Unforced, the list appears only after a dot or while a word is being typed. A forced request
    // also shows it for an empty prefix.
    if (!force && !line.endsWith(u'.') && prefix.isEmpty()) return hideCompletionSuggestions();

    // Strings and comments end at the line break, unless a string escapes it.
    const QTextBlock previous = block.previous();
    const bool carriesString = previous.isValid() && previous.userState() == continuesStringState;
    // A string carried over from an earlier line needs the whole text up to the caret; otherwise
    // the current line alone decides.
    const QString head = carriesString ? editor_->text().left(caret) : line.toString();
    if (BasicSourceLexing::isInsideStringOrComment(BasicEditorText::view(head))) return hideCompletionSuggestions();

    const std::optional<QString> library = qualifier(line);
    const std::string prefixText = prefix.toString().toStdString();
    const std::vector<std::string> found =
        index_->completions(prefixText, library ? std::optional<std::string>(library->toStdString()) : std::nullopt);
    QStringList candidates;
    for (const std::string& candidate : found) {
        const QString text = QString::fromStdString(candidate);
        const QStringView bare = text.endsWith(u'(') ? QStringView(text).chopped(1) : QStringView(text);
        // A candidate equal to the typed word, ignoring case and a trailing "(", would change
        // nothing, so it is dropped. Example: prefix "abs" drops "ABS(".
        if (bare.compare(prefix, Qt::CaseInsensitive) == 0) continue;
        candidates << text;
    }
    if (candidates.isEmpty()) return hideCompletionSuggestions();
    completionCandidates_ = candidates;
    // The range is converted from line-relative to document offsets; acceptCompletion replaces
    // exactly this span.
    completionRange_ = {block.position() + word.location, word.length};
    // The previous highlight is kept but pulled down to the last visible row. Example: with 3
    // candidates it becomes at most 2. Candidates are non-empty here, so it never goes below 0.
    selectedCompletionIndex_ =
        std::min(selectedCompletionIndex_,
                 int(std::min<qsizetype>(candidates.size(), BasicCompletionListView::maximumRows)) - 1);
    presentCompletionPopover();
}

void BasicCodeEditorCoordinator::presentCompletionPopover()
{
    if (!editor_ || !editor_->window()) return;
    QWidget* window = editor_->window();
    // The list is a child of the window, so it is rebuilt when the editor has moved to another
    // window.
    if (!completionList_ || completionList_->parentWidget() != window) {
        delete completionList_;
        completionList_ = new BasicCompletionListView(window);
        QPointer<BasicCodeEditorCoordinator> self(this);
        completionList_->onSelect = [self](int row) {
            if (self) self->acceptCompletion(row);
        };
    }
    QTextCursor cursor(editor_->document());
    cursor.setPosition(int(std::min(editor_->selectedRange().location, editor_->textLength())));
    QRect caret = editor_->cursorRect(cursor);
    // The caret rectangle is at least 1×1, so the popup always has an anchor.
    caret.setWidth(std::max(caret.width(), 1));
    caret.setHeight(std::max(caret.height(), 1));
    // The caret rectangle is in viewport coordinates and is mapped into the window the list lives
    // in.
    const QRect inWindow(editor_->viewport()->mapTo(window, caret.topLeft()), caret.size());
    completionList_->present(completionCandidates_, selectedCompletionIndex_, inWindow);
}

void BasicCodeEditorCoordinator::hideCompletionSuggestions()
{
    completionCandidates_.clear();
    // The NotFound location makes acceptCompletion refuse until a new list is shown.
    completionRange_ = {BasicUTF16NotFound, 0};
    if (completionList_) completionList_->hide();
}

bool BasicCodeEditorCoordinator::wantsCompletionKey(const QKeyEvent& event) const
{
    // Without an open candidate list, no key is claimed, so the text view handles it normally.
    if (completionCandidates_.isEmpty()) return false;
    const Qt::KeyboardModifiers mods = BasicEditorKeys::relevantModifiers(event);
    // Meta+Alt with an arrow moves through the list; only unmodified Return, Enter, Tab and Escape
    // are claimed otherwise.
    if (mods == (Qt::MetaModifier | Qt::AltModifier) && BasicEditorArrowKey::direction(event)) return true;
    if (mods != Qt::NoModifier) return false;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Escape: return true;
    default: return false;
    }
}

bool BasicCodeEditorCoordinator::handleCompletionKey(QKeyEvent& event)
{
    if (!wantsCompletionKey(event)) return false;
    // Only the Meta+Alt arrow passes wantsCompletionKey with modifiers, so this branch is list
    // navigation.
    if (const auto direction = BasicEditorArrowKey::direction(event);
        direction && BasicEditorKeys::relevantModifiers(event) != Qt::NoModifier) {
        const int last =
            int(std::min<qsizetype>(completionCandidates_.size(), BasicCompletionListView::maximumRows)) - 1;
        // The index moves one row and is clamped to the visible rows, so it stops at the first and
        // last rows instead of wrapping.
        selectedCompletionIndex_ = std::clamp(selectedCompletionIndex_ + *direction, 0, last);
        presentCompletionPopover();
        return true;
    }
    if (event.key() == Qt::Key_Escape)
        hideCompletionSuggestions();
    else
        acceptCompletion(selectedCompletionIndex_);
    return true;
}

void BasicCodeEditorCoordinator::acceptCompletion(int index)
{
    // A stale index or a hidden list (NotFound range) is ignored.
    if (!editor_ || index < 0 || index >= completionCandidates_.size() ||
        completionRange_.location == BasicUTF16NotFound)
        return;
    QString insertion = completionCandidates_[index];
    std::optional<BasicUTF16Offset> caretOffset;
    // A call candidate gets its closing parenthesis and the caret is placed between them. Example:
    // "abs(" becomes "abs()" with caretOffset 4.
    if (insertion.endsWith(u'(')) {
        insertion += u')';
        caretOffset = insertion.size() - 1;
    }
    // The range is copied because hiding the list resets completionRange_.
    const BasicUTF16Range range = completionRange_;
    hideCompletionSuggestions();
    editor_->insertText(insertion, range);
    if (caretOffset) {
        QTextCursor cursor = editor_->textCursor();
        cursor.setPosition(int(range.location + *caretOffset));
        editor_->setTextCursor(cursor);
    }
    // Reports are sent explicitly so the window sees the final caret and signature help after the
    // caret move.
    reportCursor();
    reportAssistContext();
}

// MARK: pairing

bool BasicCodeEditorCoordinator::shouldChangeText(BasicUTF16Range range, const QString& replacement)
{
    if (!editor_) return true;
    const BasicUTF16Offset caret = std::clamp<BasicUTF16Offset>(range.location, 0, editor_->textLength());
    // Hiding happens before pairing, so any change other than one identifier character or a dot
    // closes the list.
    if (!keepsCompletionList(replacement)) hideCompletionSuggestions();
    const bool single = !editor_->hasAdditionalCarets() && editor_->selectedRanges().size() <= 1;
    // With one caret, "(" outside strings and comments becomes "()" over the range, with the caret
    // between them. Returning false stops the typed "(" from also being inserted.
    if (single && replacement == u"(") {
        const QString head = editor_->text().left(caret);
        if (!BasicSourceLexing::isInsideStringOrComment(BasicEditorText::view(head))) {
            editor_->insertText(QStringLiteral("()"), range);
            QTextCursor cursor = editor_->textCursor();
            cursor.setPosition(int(range.location + 1));
            editor_->setTextCursor(cursor);
            return false;
        }
    }
    // With several carets, no pairing or stepping applies.
    if (editor_->hasAdditionalCarets()) return true;
    // Typing ")" just before an existing ")" moves the caret past it instead. Example: "abs(x|)"
    // becomes "abs(x)|".
    if (single && replacement == u")" && caret < editor_->textLength() &&
        editor_->document()->characterAt(int(caret)) == u')') {
        QTextCursor cursor = editor_->textCursor();
        cursor.setPosition(int(caret + 1));
        editor_->setTextCursor(cursor);
        return false;
    }
    return true;
}

// MARK: shortcuts and carets

bool BasicCodeEditorCoordinator::handleEditorShortcut(QKeyEvent& event)
{
    if (!editor_) return false;
    using BasicEditorKeys::Shortcut;
    switch (BasicEditorKeys::editorShortcut(event)) {
    case Shortcut::none: return false;
    case Shortcut::addCaretAbove: addCursor(-1); return true;
    case Shortcut::addCaretBelow: addCursor(1); return true;
    case Shortcut::selectAllOccurrences:
    case Shortcut::selectNextOccurrence: {
        const QString text = editor_->text();
        const std::vector<BasicUTF16Range> before = editor_->selectedRanges();
        // The shortcut is asked for again to tell the two occurrence commands apart.
        const bool all = BasicEditorKeys::editorShortcut(event) == Shortcut::selectAllOccurrences;
        std::vector<BasicUTF16Range> after = all
            ? BasicEditorEditingSupport::selectAllOccurrences(BasicEditorText::view(text), before)
            : BasicEditorEditingSupport::selectNextOccurrence(BasicEditorText::view(text), before);
        // The newly found occurrence becomes the primary selection, so that it is scrolled to.
        after = BasicEditorEditingSupport::normalized(std::move(after), text.size());
        if (!all) {
            const auto added = std::find_if(after.begin(), after.end(), [&](const BasicUTF16Range& range) {
                return std::find(before.begin(), before.end(), range) == before.end();
            });
            // Rotating moves the one new range to the end; setEditorSelections treats the last
            // range as primary.
            if (added != after.end()) std::rotate(added, added + 1, after.end());
        }
        setEditorSelections(std::move(after));
        hideCompletionSuggestions();
        return true;
    }
    case Shortcut::toggleComments: toggleLineComments(); return true;
    }
    return false;
}

void BasicCodeEditorCoordinator::toggleLineComments()
{
    const QString text = editor_->text();
    const auto result =
        BasicEditorEditingSupport::toggleLineComments(BasicEditorText::view(text), editor_->selectedRanges());
    const QString changed = BasicEditorText::fromUTF16(result.text);
    // An unchanged result makes no edit and leaves the selections alone.
    if (changed == text) return;
    // One undo step over the span that differs, so the rest keeps its layout and colours.
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(text.size(), changed.size());
    while (prefix < shorter && text[prefix] == changed[prefix]) ++prefix;
    qsizetype suffix = 0;
    // The suffix is limited to shorter - prefix so it never overlaps the prefix. Example: "abcd"
    // to "abXYcd" gives prefix 2 and suffix 2, and replaces the empty span at 2 with "XY".
    while (suffix < shorter - prefix && text[text.size() - 1 - suffix] == changed[changed.size() - 1 - suffix])
        ++suffix;
    // Extra carets are dropped before the single-cursor edit; the result's selections are applied
    // afterwards.
    editor_->clearAdditionalCarets();
    QTextCursor cursor(editor_->document());
    cursor.beginEditBlock();
    cursor.setPosition(int(prefix));
    cursor.setPosition(int(text.size() - suffix), QTextCursor::KeepAnchor);
    cursor.insertText(changed.mid(prefix, changed.size() - suffix - prefix));
    cursor.endEditBlock();
    setEditorSelections(result.selections);
    hideCompletionSuggestions();
}

void BasicCodeEditorCoordinator::addCursor(int lineOffset)
{
    hideCompletionSuggestions();
    if (!editor_) return;
    std::vector<BasicUTF16Range> selections;
    // Each caret becomes an empty range, so existing selections collapse to their carets before
    // the new caret is added.
    for (const BasicUTF16Offset caret : editor_->allCaretLocations()) selections.push_back({caret, 0});
    const QString text = editor_->text();
    setEditorSelections(BasicEditorEditingSupport::addCursor(BasicEditorText::view(text), selections, lineOffset));
}

void BasicCodeEditorCoordinator::addCursorAt(BasicUTF16Offset offset)
{
    hideCompletionSuggestions();
    if (!editor_) return;
    std::vector<BasicUTF16Range> selections;
    for (const BasicUTF16Offset caret : editor_->allCaretLocations()) selections.push_back({caret, 0});
    const QString text = editor_->text();
    // Same as addCursor, but the new caret goes at the given text offset rather than a line away.
    setEditorSelections(BasicEditorEditingSupport::addCursor(offset, BasicEditorText::view(text), selections));
}

void BasicCodeEditorCoordinator::splitSelectionsIntoLines()
{
    hideCompletionSuggestions();
    if (!editor_) return;
    const QString text = editor_->text();
    setEditorSelections(
        BasicEditorEditingSupport::splitSelectionsIntoLines(BasicEditorText::view(text), editor_->selectedRanges()));
}

void BasicCodeEditorCoordinator::setEditorSelections(std::vector<BasicUTF16Range> ranges)
{
    if (!editor_) return;
    // Normalisation uses the text length.
    std::vector<BasicUTF16Range> normal = BasicEditorEditingSupport::normalized(ranges, editor_->textLength());
    // The last given range stays the primary one when it survived the normalisation.
    if (!ranges.empty())
        if (const auto primary = std::find(normal.begin(), normal.end(), ranges.back()); primary != normal.end())
            std::rotate(primary, primary + 1, normal.end());
    // Focus moves to the text view so that keys go to the new selections.
    editor_->setFocus(Qt::OtherFocusReason);
    const bool allEmpty =
        std::all_of(normal.begin(), normal.end(), [](const BasicUTF16Range& range) { return range.length == 0; });
    // All-empty ranges become plain carets. The current caret stays primary when it is among them,
    // otherwise the last one does.
    if (normal.size() > 1 && allEmpty) {
        std::vector<BasicUTF16Offset> offsets;
        for (const BasicUTF16Range& range : normal) offsets.push_back(range.location);
        const BasicUTF16Offset current = editor_->selectedRange().location;
        const bool keepsCurrent = std::find(offsets.begin(), offsets.end(), current) != offsets.end();
        editor_->setCaretLocations(offsets, keepsCurrent ? current : offsets.back());
    } else if (normal.size() > 1) {
        editor_->setMultipleSelections(normal);
    } else {
        editor_->clearAdditionalCarets();
        QTextCursor cursor = editor_->textCursor();
        // One selection is anchored at its start and ends at its end.
        cursor.setPosition(int(normal.front().location));
        cursor.setPosition(int(normal.front().end()), QTextCursor::KeepAnchor);
        editor_->setTextCursor(cursor);
    }
    // Both the viewport and the ruler are repainted for the new selections.
    editor_->viewport()->update();
    editor_->ruler()->update();
    reportCursor();
    reportAssistContext();
}

// MARK: path picker

bool BasicCodeEditorCoordinator::activatePathPickerIfNeeded()
{
    if (!editor_) return false;
    const QString text = editor_->text();
    // Return only acts inside a file argument found around the selection start.
    const std::optional<BasicUTF16Range> argument =
        BasicFilePathPicker::argumentRange(text, editor_->selectedRange().location);
    if (!argument) return false;
    hideCompletionSuggestions();
    // With no chooser set, this behaves like a cancelled dialog.
    const std::optional<QString> path = pathChooser ? pathChooser(editor_->window()) : std::nullopt;
    // editor_ is checked again because the text view may be gone by the time the chooser returns.
    if (path && editor_) editor_->insertText(BasicFilePathPicker::escapedForStringLiteral(*path), *argument);
    // True even when cancelled, so the caller treats the Return as taken.
    return true;
}
