/*
 * Extends QPlainTextEdit with extra carets and extra selections, named undo steps, and its own
 * drawing of carets, indent guides and extra selection fills, with keys, input method text and
 * pastes routed through callbacks its owner sets. A typed, committed or pasted change is first
 * offered to onShouldChangeText; with a single caret it then goes to Qt, and with extra carets it
 * becomes a list of TextEdit values that applyMultiCaretEdits applies in one edit block before
 * moving every caret past the edits. additionalCarets_ (sorted offsets), additionalSelections_ and
 * expectedPrimarySelection_ are shared by these paths. The applyingCaretState_ flag keeps
 * primarySelectionChanged from discarding carets while the view moves its own cursor. The document
 * text and the indent guides are cached and marked dirty on each contents change. Painting puts
 * selections and guides under the text and carets on top.
 */
#include "Editor/BasicCodeTextView.hpp"

#include "Editor/BasicCodeEditorCommandRouter.hpp"
#include "Editor/BasicEditorKeyMonitor.hpp"
#include "Editor/BasicEditorKeys.hpp"
#include "Editor/BasicEditorStyle.hpp"
#include "Editor/BasicEditorText.hpp"
#include "Editor/LineNumberRulerView.hpp"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

// Sets up a wrapping, frameless view whose colours and font come from BasicEditorStyle and whose
// tab stop spans tabWidthInCells space widths. It also hosts the line-number ruler in a left
// viewport margin, marks the caches dirty on edits and starts the caret blink.
BasicCodeTextView::BasicCodeTextView(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setUndoRedoEnabled(true);
    setFont(BasicEditorStyle::textFont());
    document()->setDefaultFont(BasicEditorStyle::textFont());
    document()->setDocumentMargin(BasicEditorStyle::documentMargin);
    // Tab stops are measured in space widths of the editor font: with a 7 px space and 4 cells, a
    // tab advances 28 px.
    setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(u' ') * BasicEditorStyle::tabWidthInCells);
    setCursorWidth(0); // the editor draws every caret itself

    QPalette colours = palette();
    colours.setColor(QPalette::Base, BasicEditorStyle::background());
    colours.setColor(QPalette::Text, BasicEditorStyle::textColor());
    colours.setColor(QPalette::Highlight, BasicEditorStyle::selectionBackground());
    colours.setBrush(QPalette::HighlightedText, Qt::NoBrush); // selected text keeps its colours
    setPalette(colours);

    // The ruler sits in a left margin rulerThickness wide, which updateRulerGeometry fills on each
    // resize. The view's update requests are forwarded so the ruler scrolls and repaints with the
    // text.
    ruler_ = new LineNumberRulerView(this);
    setViewportMargins(rulerThickness, 0, 0, 0);
    connect(this, &QPlainTextEdit::updateRequest, ruler_, &LineNumberRulerView::followUpdateRequest);

    // Any content change invalidates both the text cache read by text() and the indent guides;
    // each is rebuilt only when next asked for.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        guidesDirty_ = true;
        textDirty_ = true;
    });
    // undoNames_ is keyed by the undo-step count just after a step is added. A step from ordinary
    // typing erases any stale name at its count, so undoActionName falls back to "Typing".
    // recordingOwnStep_ skips this for the view's own steps, which recordUndoName names right
    // after.
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] {
        if (!recordingOwnStep_) undoNames_.remove(document()->availableUndoSteps());
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &BasicCodeTextView::primarySelectionChanged);
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { viewport()->update(); });

    // Carets toggle twice per platform flash period, once on and once off: a 1000 ms flash time
    // gives a 500 ms interval. With a flash time of zero or less the timer never starts, and
    // restartCaretBlink's interval check leaves carets shown steadily.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    blinkTimer_.setInterval(flash > 0 ? flash / 2 : 0);
    connect(&blinkTimer_, &QTimer::timeout, this, &BasicCodeTextView::blinkCarets);
    if (flash > 0) blinkTimer_.start();
}

// Unregisters from the command router so no later router command reaches this view, and deletes
// the key monitor that showEvent creates lazily (deleting null is a no-op if the view was never
// shown).
BasicCodeTextView::~BasicCodeTextView()
{
    BasicCodeEditorCommandRouter::clearFocusedEditor(this);
    delete keyMonitor_;
}

// Returns the editor the router holds after focusInEvent, or null when the router's focused object
// is not one of these views.
BasicCodeTextView* BasicCodeTextView::focusedEditor()
{
    return qobject_cast<BasicCodeTextView*>(BasicCodeEditorCommandRouter::focusedEditor());
}

// Rebuilds the cached string only after contentsChange has marked it dirty, so repeated calls
// between edits, as from indentGuides during painting, reuse one copy.
QString BasicCodeTextView::text() const
{
    if (textDirty_) {
        cachedText_ = BasicEditorText::rawText(*document());
        textDirty_ = false;
    }
    return cachedText_;
}

// QTextDocument counts a closing paragraph separator in characterCount, so one is subtracted: an
// empty document reports 1 and yields 0.
BasicUTF16Offset BasicCodeTextView::textLength() const { return std::max(0, document()->characterCount() - 1); }

// Built from the selection's ordered bounds, so the direction does not matter: anchor 10 and
// position 4 give {4, 6}.
BasicUTF16Range BasicCodeTextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

// The primary range is appended after the extra selections and the list is passed through
// normalized with the text length; offsets held in additionalCarets_ are not part of this result.
std::vector<BasicUTF16Range> BasicCodeTextView::selectedRanges() const
{
    std::vector<BasicUTF16Range> ranges = additionalSelections_;
    ranges.push_back(selectedRange());
    return BasicEditorEditingSupport::normalized(std::move(ranges), textLength());
}

int BasicCodeTextView::caretLine() const { return textCursor().blockNumber() + 1; }

void BasicCodeTextView::setBreakpointLines(const QSet<int>& lines)
{
    breakpointLines_ = lines;
    ruler_->update();
}

// MARK: extra carets

std::vector<BasicUTF16Offset> BasicCodeTextView::allCaretLocations() const
{
    // The primary caret comes first, then each extra caret not equal to it, then the start of each
    // extra selection. applyMultiCaretEdits relies on this order, taking the front of the adjusted
    // list as the new primary.
    const BasicUTF16Offset primary = selectedRange().location;
    std::vector<BasicUTF16Offset> locations{primary};
    for (const BasicUTF16Offset caret : additionalCarets_)
        if (caret != primary) locations.push_back(caret);
    for (const BasicUTF16Range& range : additionalSelections_) locations.push_back(range.location);
    return locations;
}

// Clamps into 0 through the text length and steps back one unit when the offset falls between a
// surrogate pair, so a caret never splits a supplementary character: with such a pair at 5 and 6,
// offset 6 becomes 5.
BasicUTF16Offset BasicCodeTextView::snappedOffset(BasicUTF16Offset offset) const
{
    offset = std::clamp<BasicUTF16Offset>(offset, 0, textLength());
    if (offset > 0 && offset < textLength() && document()->characterAt(int(offset)).isLowSurrogate() &&
        document()->characterAt(int(offset - 1)).isHighSurrogate())
        --offset;
    return offset;
}

// Extras are snapped, those equal to the snapped primary are dropped, and the rest are sorted and
// deduplicated; visibleCaretLocations binary-searches this sorted list. Extra selections are
// discarded, and the primary collapses to a caret.
void BasicCodeTextView::setCaretLocations(const std::vector<BasicUTF16Offset>& locations,
                                          BasicUTF16Offset primaryLocation)
{
    const BasicUTF16Offset primary = snappedOffset(primaryLocation);
    std::vector<BasicUTF16Offset> extras;
    extras.reserve(locations.size());
    for (const BasicUTF16Offset location : locations)
        if (const BasicUTF16Offset caret = snappedOffset(location); caret != primary) extras.push_back(caret);
    std::sort(extras.begin(), extras.end());
    extras.erase(std::unique(extras.begin(), extras.end()), extras.end());

    // The flag keeps the cursorPositionChanged slot from clearing the carets just installed, and
    // expectedPrimarySelection_ lets later selection changes that leave the primary as set keep
    // them.
    applyingCaretState_ = true;
    additionalCarets_ = std::move(extras);
    additionalSelections_.clear();
    expectedPrimarySelection_ = BasicUTF16Range{primary, 0};
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(primary));
    setTextCursor(cursor);
    applyingCaretState_ = false;
    updateExtraSelectionHighlights();
    viewport()->update();
    restartCaretBlink();
}

// The last range becomes the primary selection; the others split into caret offsets (empty ranges,
// snapped) and extra selections (kept as given). An empty list changes nothing.
void BasicCodeTextView::setMultipleSelections(const std::vector<BasicUTF16Range>& ranges)
{
    if (ranges.empty()) return;
    const BasicUTF16Range primary = ranges.back();
    applyingCaretState_ = true;
    additionalCarets_.clear();
    additionalSelections_.clear();
    // Stops one short of the end, since the last range is the primary.
    for (auto range = ranges.begin(); range + 1 != ranges.end(); ++range) {
        if (range->length == 0)
            additionalCarets_.push_back(snappedOffset(range->location));
        else
            additionalSelections_.push_back(*range);
    }
    std::sort(additionalCarets_.begin(), additionalCarets_.end());
    expectedPrimarySelection_ = primary;
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(primary.location));
    // Anchoring at the start and moving to the end leaves the primary's cursor position at the
    // range's end.
    cursor.setPosition(int(primary.end()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    applyingCaretState_ = false;
    updateExtraSelectionHighlights();
    viewport()->update();
    restartCaretBlink();
}

// Does nothing when no extra caret or selection exists, so it is cheap to call before every click
// or caret-moving key.
void BasicCodeTextView::clearAdditionalCarets()
{
    if (!hasAdditionalCarets()) return;
    additionalCarets_.clear();
    additionalSelections_.clear();
    expectedPrimarySelection_.reset();
    updateExtraSelectionHighlights();
    viewport()->update();
    restartCaretBlink();
}

// When the primary selection changes outside the view's own caret updates, the extra carets
// survive only if the new primary equals the one those updates installed; a click or arrow key
// that moves it discards them. Each change also restarts the blink so the caret shows at once,
// repaints the text and ruler, and emits selectionDidChange.
void BasicCodeTextView::primarySelectionChanged()
{
    if (!applyingCaretState_ && hasAdditionalCarets()) {
        const bool survives = expectedPrimarySelection_ && selectedRange() == *expectedPrimarySelection_;
        if (!survives) clearAdditionalCarets();
    }
    restartCaretBlink();
    viewport()->update();
    ruler_->update();
    emit selectionDidChange();
}

// Keeps additionalSelections_ ordered by start, which the lower_bound search in
// paintAdditionalSelections depends on.
void BasicCodeTextView::updateExtraSelectionHighlights()
{
    std::sort(additionalSelections_.begin(), additionalSelections_.end(),
              [](const BasicUTF16Range& a, const BasicUTF16Range& b) { return a.location < b.location; });
}

// Edits with a not-found, negative or past-the-end range are dropped; if none remain the method
// returns false and nothing changes. Caret positions are captured before editing so
// adjustingCaretLocations can shift them by the edits as given. The whole batch is one edit block
// and so one undo step, named with actionName.
bool BasicCodeTextView::applyMultiCaretEdits(std::vector<TextEdit> edits, const QString& actionName)
{
    const BasicUTF16Offset length = textLength();
    std::erase_if(edits, [&](const TextEdit& edit) {
        return edit.range.location == BasicUTF16NotFound || edit.range.location < 0 || edit.range.length < 0 ||
            edit.range.end() > length;
    });
    if (edits.empty()) return false;
    const std::vector<BasicUTF16Offset> carets = allCaretLocations();

    std::vector<TextEdit> ordered = edits;
    // Edits run from the end of the document backwards, so applying one never shifts the offsets
    // of those still to come: inserting "x" at 10 and at 3 applies 10 first. At equal starts the
    // longer range goes first.
    std::sort(ordered.begin(), ordered.end(), [](const TextEdit& a, const TextEdit& b) {
        return a.range.location != b.range.location ? a.range.location > b.range.location
                                                    : a.range.length > b.range.length;
    });
    // applyingCaretState_ keeps the cursor moves inside the loop from clearing extra carets;
    // recordingOwnStep_ keeps undoCommandAdded from erasing the name recorded just after the
    // block.
    applyingCaretState_ = true;
    recordingOwnStep_ = true;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const TextEdit& edit : ordered) {
        cursor.setPosition(int(edit.range.location));
        cursor.setPosition(int(edit.range.end()), QTextCursor::KeepAnchor);
        if (edit.replacement.empty())
            cursor.removeSelectedText();
        else
            cursor.insertText(BasicEditorText::fromUTF16(edit.replacement));
    }
    cursor.endEditBlock();
    recordingOwnStep_ = false;
    recordUndoName(actionName);

    // The adjusted front entry came from the primary caret and becomes the primary again; an empty
    // list puts it at 0.
    const std::vector<BasicUTF16Offset> moved =
        BasicEditorEditingSupport::adjustingCaretLocations(carets, edits, textLength());
    applyingCaretState_ = false;
    setCaretLocations(moved, moved.empty() ? 0 : moved.front());
    return true;
}

// Names the step now on top of the undo stack, so undoActionName returns this name until that step
// is undone or another step is added over it.
void BasicCodeTextView::recordUndoName(const QString& name) { undoNames_[document()->availableUndoSteps()] = name; }

// Looks up the name for the current undo count: after a step recorded at count 3 is undone, the
// count is 2 and that step's name or "Typing" is returned.
QString BasicCodeTextView::undoActionName() const
{
    return undoNames_.value(document()->availableUndoSteps(), QStringLiteral("Typing"));
}

// Text longer than one unit may switch the wrap mode first. A replacement range whose location is
// not found counts as absent, and the selection is used. With extra carets the same text goes in
// at every caret and over every extra selection and the range, as one "Typing" step; empty text
// then does nothing.
void BasicCodeTextView::insertText(const QString& text, std::optional<BasicUTF16Range> replacementRange)
{
    if (text.size() > 1) prepareWrapping(text, false);
    const BasicUTF16Range range =
        replacementRange && replacementRange->location != BasicUTF16NotFound ? *replacementRange : selectedRange();
    if (hasAdditionalCarets()) {
        if (text.isEmpty()) return;
        const std::u16string replacement(BasicEditorText::view(text));
        std::vector<TextEdit> edits;
        for (const BasicUTF16Offset caret : additionalCarets_) edits.push_back({{caret, 0}, replacement});
        for (const BasicUTF16Range& selection : additionalSelections_) edits.push_back({selection, replacement});
        edits.push_back({range, replacement});
        applyMultiCaretEdits(std::move(edits), QStringLiteral("Typing"));
        return;
    }
    // The range is clamped into the document: with 20 units, {15, 10} becomes 15 to 20. Setting
    // the cursor back leaves the caret after the inserted text.
    const BasicUTF16Offset length = textLength();
    const BasicUTF16Offset start = std::clamp<BasicUTF16Offset>(range.location, 0, length);
    const BasicUTF16Offset end = std::clamp<BasicUTF16Offset>(range.end(), start, length);
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

// Scans each line of the incoming text for one longer than longLineLength; the loop runs while
// lineStart is at most the size so a final line without a newline is also checked. A long line
// switches to wrapping anywhere, so a line without spaces still wraps.
void BasicCodeTextView::prepareWrapping(const QString& incoming, bool replacesAll)
{
    bool hasLongLine = false;
    qsizetype lineStart = 0;
    while (!hasLongLine && lineStart <= incoming.size()) {
        qsizetype lineEnd = incoming.indexOf(u'\n', lineStart);
        if (lineEnd < 0) lineEnd = incoming.size();
        hasLongLine = lineEnd - lineStart > longLineLength;
        lineStart = lineEnd + 1;
    }
    // Inserted into an existing line, the text may make that line long.
    if (!hasLongLine && !replacesAll) hasLongLine = textCursor().block().length() + incoming.size() > longLineLength;
    // A full replacement with no long line restores word-boundary wrapping; a partial insert with
    // no long line keeps the current mode, so wrapping anywhere persists until the whole text is
    // replaced.
    const QTextOption::WrapMode mode = hasLongLine
        ? QTextOption::WrapAnywhere
        : (replacesAll ? QTextOption::WrapAtWordBoundaryOrAnywhere : wordWrapMode());
    if (mode != wordWrapMode()) setWordWrapMode(mode);
}

// Extra carets are dropped first because their offsets would refer to the old text. The whole
// document is replaced in one edit block and recorded as one undo step named actionName.
void BasicCodeTextView::replaceAllText(const QString& text, const QString& actionName)
{
    clearAdditionalCarets();
    prepareWrapping(text, true);
    recordingOwnStep_ = true;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    recordingOwnStep_ = false;
    recordUndoName(actionName);
}

// Returns the grapheme cluster holding the unit, within its block. An offset past the block's text
// is its paragraph separator, one unit long. For an "e" at 7 followed by a combining accent at 8,
// unit 8 gives start 7 and end 9, so {7, 2}; a missing previous boundary (-1) is taken as the
// block start.
BasicUTF16Range BasicCodeTextView::composedCharacterRange(BasicUTF16Offset unit) const
{
    const QTextBlock block = document()->findBlock(int(unit));
    const QString line = block.text();
    const qsizetype inBlock = unit - block.position();
    if (inBlock >= line.size()) return {unit, 1}; // the line break
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    finder.setPosition(inBlock);
    const qsizetype start = finder.isAtBoundary() ? inBlock : finder.toPreviousBoundary();
    finder.setPosition(inBlock);
    qsizetype end = finder.toNextBoundary();
    if (end < 0) end = line.size();
    return {block.position() + std::max<qsizetype>(start, 0), end - std::max<qsizetype>(start, 0)};
}

// Collects the primary selection (or its caret), the grapheme before or after each caret, and
// every extra selection, then deletes them all as one undo step named by direction. Backward
// deletion looks at the unit before the caret, clamped to the last unit.
void BasicCodeTextView::deleteComposedCharacters(bool backward)
{
    const BasicUTF16Offset length = textLength();
    if (length == 0) return;
    std::vector<BasicUTF16Range> ranges;
    std::vector<BasicUTF16Offset> carets = additionalCarets_;
    if (selectedRange().length == 0)
        carets.push_back(selectedRange().location);
    else
        ranges.push_back(selectedRange());
    for (const BasicUTF16Offset caret : carets) {
        if (backward && caret > 0) ranges.push_back(composedCharacterRange(std::min(length - 1, caret - 1)));
        if (!backward && caret < length) ranges.push_back(composedCharacterRange(caret));
    }
    for (const BasicUTF16Range& selection : additionalSelections_) ranges.push_back(selection);
    // Carets inside one character would delete it twice: merge what overlaps.
    std::sort(ranges.begin(), ranges.end(),
              [](const BasicUTF16Range& a, const BasicUTF16Range& b) { return a.location < b.location; });
    // Ranges that overlap or touch are merged: backward carets at 4 and 5 over single-unit
    // characters give {3, 1} and {4, 1}, and since 4 is not past the first range's end of 4, they
    // become {3, 2}.
    std::vector<TextEdit> edits;
    for (const BasicUTF16Range& range : ranges) {
        if (!edits.empty() && range.location <= edits.back().range.end()) {
            BasicUTF16Range& last = edits.back().range;
            last.length = std::max(last.end(), range.end()) - last.location;
            continue;
        }
        edits.push_back({range, {}});
    }
    if (edits.empty()) return;
    applyMultiCaretEdits(std::move(edits),
                         backward ? QStringLiteral("Delete Backward") : QStringLiteral("Delete Forward"));
}

// With a single caret a copy of the view's cursor is enough, because the deletion goes to the
// shared document; extra carets need the merged grapheme deletion.
void BasicCodeTextView::deleteBackward()
{
    if (!hasAdditionalCarets()) {
        textCursor().deletePreviousChar();
        return;
    }
    deleteComposedCharacters(true);
}

void BasicCodeTextView::deleteForward()
{
    if (!hasAdditionalCarets()) {
        textCursor().deleteChar();
        return;
    }
    deleteComposedCharacters(false);
}

// MARK: lines and menus

void BasicCodeTextView::revealLine(int line)
{
    if (line < 1) return;
    QTextBlock block = document()->findBlockByNumber(std::min(line, document()->blockCount()) - 1);
    QTextCursor cursor(block);
    setTextCursor(cursor);
    ensureCursorVisible();
}

int BasicCodeTextView::lineNumberAt(QPoint viewportPoint) const
{
    if (textLength() == 0) return 1;
    return cursorForPosition(viewportPoint).blockNumber() + 1;
}

// Builds a menu titled with the clicked line whose first item adds or removes its breakpoint
// according to breakpointLines_ and calls onBreakpointToggle, followed by the standard edit
// actions. The caller owns the returned menu.
QMenu* BasicCodeTextView::createEditorContextMenu(QPoint viewportPoint)
{
    const int line = lineNumberAt(viewportPoint);
    QMenu* standard = createStandardContextMenu(viewport()->mapToGlobal(viewportPoint));
    if (line < 1) return standard;
    auto* menu = new QMenu(this);
    menu->setTitle(QStringLiteral("Line %1").arg(line));
    QAction* toggle = menu->addAction(breakpointLines_.contains(line) ? QStringLiteral("Remove Breakpoint")
                                                                      : QStringLiteral("Add Breakpoint"));
    toggle->setData(line);
    connect(toggle, &QAction::triggered, this, [this, line] {
        if (line > 0 && onBreakpointToggle) onBreakpointToggle(line);
    });
    const QList<QAction*> items = standard->actions();
    if (!items.isEmpty()) {
        menu->addSeparator();
        for (QAction* item : items) {
            // Reparenting moves ownership to the new menu, so deleting the standard menu below
            // does not delete the actions it hands over.
            item->setParent(menu);
            menu->addAction(item);
        }
    }
    delete standard;
    return menu;
}

// MARK: events

bool BasicCodeTextView::event(QEvent* event)
{
    // Accepting the override for keys the editor handles itself keeps application and menu
    // shortcuts on the same keys from taking them, so they arrive in keyPressEvent.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (BasicEditorKeys::editorShortcut(*key) != BasicEditorKeys::Shortcut::none ||
            BasicEditorKeys::isManualCompletion(*key) || (onFind && BasicEditorKeys::isFind(*key)) ||
            (wantsCompletionKey && wantsCompletionKey(*key))) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

// Counts as typing only without Control or Meta and when every produced character is printable or
// a tab.
bool BasicCodeTextView::isTypedText(const QKeyEvent& event) const
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString typed = event.text();
    if (typed.isEmpty()) return false;
    return std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint() || c == u'\t'; });
}

// Handlers are tried in order: completion list, editor shortcuts, manual completion, find. Then a
// caret-moving key drops extra carets before Qt moves the primary. Shift is masked out of the
// modifiers below, so Shift+Return and Shift+Backspace are handled like the plain keys.
void BasicCodeTextView::keyPressEvent(QKeyEvent* event)
{
    if (onCompletionKey && onCompletionKey(*event)) return;
    if (onEditorShortcut && onEditorShortcut(*event)) return;
    if (BasicEditorKeys::isManualCompletion(*event)) {
        if (onManualCompletion) onManualCompletion();
        return;
    }
    if (onFind && BasicEditorKeys::isFind(*event)) return onFind();
    if (hasAdditionalCarets() && BasicEditorKeys::isCaretMovingKey(*event)) clearAdditionalCarets();
    const Qt::KeyboardModifiers modifiers = BasicEditorKeys::relevantModifiers(*event) & ~Qt::ShiftModifier;
    // If the owner does not take the newline, extra carets each get a bare line feed; a single
    // caret falls through to Qt.
    if (BasicEditorKeys::isReturn(*event) && modifiers == Qt::NoModifier) {
        if (onInsertNewline && onInsertNewline()) return;
        if (hasAdditionalCarets()) {
            insertText(QStringLiteral("\n"));
            return;
        }
    }
    if (hasAdditionalCarets() && modifiers == Qt::NoModifier) {
        if (event->key() == Qt::Key_Backspace) return deleteBackward();
        if (event->key() == Qt::Key_Delete) return deleteForward();
    }
    // Typed text vetoed by onShouldChangeText is swallowed; with extra carets it is inserted at
    // all of them, otherwise Qt inserts it.
    if (isTypedText(*event)) {
        if (!shouldChangeText(selectedRange(), event->text())) return;
        if (hasAdditionalCarets()) return insertText(event->text());
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool BasicCodeTextView::shouldChangeText(BasicUTF16Range range, const QString& replacement)
{
    return !onShouldChangeText || onShouldChangeText(range, replacement);
}

// Only a final commit with no preedit is checked. Its replacement start is relative to the current
// selection start: with the selection at 12, start -2 and length 2 give {10, 2}. A vetoed commit
// is accepted and dropped; with extra carets, only commits that replace nothing are inserted at
// every caret.
void BasicCodeTextView::inputMethodEvent(QInputMethodEvent* event)
{
    const QString committed = event->commitString();
    if (!committed.isEmpty() && event->preeditString().isEmpty()) {
        BasicUTF16Range range = selectedRange();
        if (event->replacementLength() != 0)
            range = {range.location + event->replacementStart(), event->replacementLength()};
        if (!shouldChangeText(range, committed)) {
            event->accept();
            return;
        }
        if (hasAdditionalCarets() && event->replacementLength() == 0) {
            insertText(committed);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// The wrap mode is prepared before the veto check, then the paste is refused, inserted at every
// caret, or left to Qt.
void BasicCodeTextView::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText()) {
        const QString pasted = source->text();
        prepareWrapping(pasted, false);
        if (!shouldChangeText(selectedRange(), pasted)) return;
        if (hasAdditionalCarets()) return insertText(pasted);
    }
    QPlainTextEdit::insertFromMimeData(source);
}

// Control+Alt+left click hands the offset under the pointer to onAddCursorAt, taking focus first
// so following keys reach this view. Without that callback it acts as a plain click. A plain click
// drops extra carets before Qt moves the primary.
void BasicCodeTextView::mousePressEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && (mods & Qt::AltModifier) && event->button() == Qt::LeftButton) {
        const int index = cursorForPosition(event->position().toPoint()).position();
        if (onAddCursorAt) {
            setFocus(Qt::MouseFocusReason);
            onAddCursorAt(index);
            event->accept();
            return;
        }
    }
    clearAdditionalCarets();
    QPlainTextEdit::mousePressEvent(event);
}

// exec blocks until the menu closes, so the menu can be deleted right after.
void BasicCodeTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createEditorContextMenu(event->pos());
    menu->exec(event->globalPos());
    delete menu;
}

// Registers this view with the router, with callbacks that forward add-caret (with a line offset)
// and split-into-lines commands to the owner's handlers if set.
void BasicCodeTextView::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    BasicCodeEditorCommandRouter::setFocusedEditor(this,
                                                   {[this](int lineOffset) {
                                                        if (onAddCursor) onAddCursor(lineOffset);
                                                    },
                                                    [this] {
                                                        if (onSplitSelectionsIntoLines) onSplitSelectionsIntoLines();
                                                    }});
    restartCaretBlink();
    emit focusedEditorChanged();
}

// The repaint below matters because visibleCaretLocations includes the primary caret only while
// the view has focus.
void BasicCodeTextView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Menus and window switches keep the editor as the target of the menu's commands.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason && reason != Qt::ActiveWindowFocusReason) {
        BasicCodeEditorCommandRouter::clearFocusedEditor(this);
        emit focusedEditorChanged();
    }
    viewport()->update();
}

// The key monitor is created on the first show and kept for the view's lifetime.
void BasicCodeTextView::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    if (!keyMonitor_) keyMonitor_ = new BasicEditorKeyMonitor(this);
}

void BasicCodeTextView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    updateRulerGeometry();
}

// Places the ruler in the left strip of the contents rect reserved by the viewport margin.
void BasicCodeTextView::updateRulerGeometry()
{
    const QRect area = contentsRect();
    ruler_->setGeometry(area.left(), area.top(), rulerThickness, area.height());
}

// MARK: drawing

void BasicCodeTextView::restartCaretBlink()
{
    const bool wasVisible = caretVisible_;
    caretVisible_ = true;
    if (blinkTimer_.interval() > 0) blinkTimer_.start();
    if (!wasVisible) viewport()->update();
}

// Repaints only a narrow strip around each visible caret, widened 2 px left and 3 px right,
// instead of the whole viewport.
void BasicCodeTextView::blinkCarets()
{
    caretVisible_ = !caretVisible_;
    for (const BasicUTF16Offset caret : visibleCaretLocations()) {
        QTextCursor cursor(document());
        cursor.setPosition(int(caret));
        viewport()->update(cursorRect(cursor).adjusted(-2, 0, 3, 0));
    }
}

// Runs from the start of the first visible block to the end of the block under the viewport's
// bottom-right corner, its paragraph separator included.
std::pair<BasicUTF16Offset, BasicUTF16Offset> BasicCodeTextView::visibleTextRange() const
{
    const QTextBlock first = firstVisibleBlock();
    const QTextBlock last = cursorForPosition(QPoint(viewport()->width(), viewport()->height())).block();
    return {first.position(), last.position() + last.length()};
}

// Extra carets within the visible span are found by binary search on the sorted list and drawn
// whether or not the view has focus. The primary caret is added only with focus and no selection.
std::vector<BasicUTF16Offset> BasicCodeTextView::visibleCaretLocations() const
{
    const auto [from, to] = visibleTextRange();
    std::vector<BasicUTF16Offset> carets(std::lower_bound(additionalCarets_.begin(), additionalCarets_.end(), from),
                                         std::upper_bound(additionalCarets_.begin(), additionalCarets_.end(), to));
    if (hasFocus() && !textCursor().hasSelection()) carets.push_back(textCursor().position());
    return carets;
}

// Starts at the first extra selection whose end reaches the visible start. For each block a
// selection touches and each wrapped line in it, fills the overlap: a selection from 10 to 25 over
// a line covering 20 to 40 fills from the x of 20 to the x of 25.
void BasicCodeTextView::paintAdditionalSelections(QPainter& painter)
{
    if (additionalSelections_.empty()) return;
    const auto [from, to] = visibleTextRange();
    auto range = std::lower_bound(additionalSelections_.begin(), additionalSelections_.end(), from,
                                  [](const BasicUTF16Range& a, BasicUTF16Offset offset) { return a.end() < offset; });
    for (; range != additionalSelections_.end() && range->location <= to; ++range) {
        for (QTextBlock block = document()->findBlock(int(range->location));
             block.isValid() && block.position() <= range->end(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            if (!layout) continue;
            const QPointF origin = blockBoundingGeometry(block).translated(contentOffset()).topLeft();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const BasicUTF16Offset lineStart = block.position() + line.textStart();
                const BasicUTF16Offset start = std::max(range->location, lineStart);
                const BasicUTF16Offset end = std::min(range->end(), lineStart + line.textLength());
                if (start >= end) continue;
                const double left = line.cursorToX(int(start - block.position()));
                const double right = line.cursorToX(int(end - block.position()));
                painter.fillRect(QRectF(origin.x() + left, origin.y() + line.y(), right - left, line.height()),
                                 BasicEditorStyle::selectionBackground());
            }
        }
    }
}

// Recomputed only after contentsChange has marked the guides dirty; guidesComputations_ counts
// each recomputation.
const std::vector<BasicIndentGuide>& BasicCodeTextView::indentGuides()
{
    if (guidesDirty_) {
        const QString source = text();
        guides_ = BasicBlockStructure::indentGuides(BasicEditorText::view(source), BasicEditorStyle::tabWidthInCells);
        guidesDirty_ = false;
        ++guidesComputations_;
    }
    return guides_;
}

// The first painter is scoped to end before Qt's paintEvent opens its own on the viewport;
// selections and guides thus lie under the text, and carets are drawn over it.
void BasicCodeTextView::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        paintAdditionalSelections(painter);
        paintIndentGuides(painter, event->rect());
    }
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    paintCarets(painter);
}

// If any guide ends outside the document's lines, no guide is drawn. Guides are clipped to the
// visible lines: one starting above the view begins just above the paint area, one ending below it
// runs past the bottom, and otherwise the ends sit 3 px inside the first fragment of their start
// and end lines.
void BasicCodeTextView::paintIndentGuides(QPainter& painter, const QRect& area)
{
    const std::vector<BasicIndentGuide>& guides = indentGuides();
    if (guides.empty()) return;
    const int lineCount = document()->blockCount();
    for (const BasicIndentGuide& guide : guides)
        if (guide.endLine < 1 || guide.endLine > lineCount) return;

    // Tops and first-fragment heights of the visible lines.
    struct LineBox {
        double top, height;
    };
    QMap<int, LineBox> visible;
    QTextBlock block = firstVisibleBlock();
    const int firstVisible = block.blockNumber() + 1;
    int lastVisible = firstVisible - 1;
    double top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= viewport()->height()) {
        const double height = blockBoundingRect(block).height();
        const QTextLayout* layout = block.layout();
        const double first = layout && layout->lineCount() > 0 ? layout->lineAt(0).height() : height;
        lastVisible = block.blockNumber() + 1;
        // Only a wrapped block's first visual line is recorded, so a guide ending on such a block
        // stops at its first fragment.
        visible.insert(lastVisible, {top + (layout && layout->lineCount() > 0 ? layout->lineAt(0).y() : 0), first});
        top += height;
        block = block.next();
    }
    if (lastVisible < firstVisible) return;

    const double cellWidth = QFontMetricsF(font()).horizontalAdvance(u' ');
    const int caret = caretLine();
    const double origin = contentOffset().x() + BasicEditorStyle::documentMargin;
    painter.save();
    for (const BasicIndentGuide& guide : guides) {
        if (guide.startLine < 1 || guide.startLine > lineCount) continue;
        if (guide.endLine < firstVisible || guide.startLine > lastVisible) continue;
        const double guideTop =
            guide.startLine >= firstVisible ? visible[int(guide.startLine)].top + 3 : area.top() - 1.0;
        const double guideBottom = guide.endLine <= lastVisible
            ? visible[int(guide.endLine)].top + visible[int(guide.endLine)].height - 3
            : area.bottom() + 1.0;
        if (!(guideTop < guideBottom)) continue;
        const bool holdsCaret = caret >= guide.startLine && caret <= guide.endLine;
        // The x is the guide's column in space widths plus the text origin, 3 px to the left,
        // floored and moved to the pixel centre so the 1 px line stays sharp: 7 px cells, column 4
        // and origin 4 give 29.5.
        const double x = std::floor(cellWidth * double(guide.column) + origin - 3) + 0.5;
        painter.setPen(QPen(holdsCaret ? BasicEditorStyle::strongGuideColor() : BasicEditorStyle::guideColor(), 1));
        painter.drawLine(QPointF(x, guideTop), QPointF(x, guideBottom));
    }
    painter.restore();
}

// Each caret is a caretWidth-wide bar at the floored x of its cursor rectangle, at least 1 px
// tall. Offsets are clamped to the current text length, and carets whose rectangle has no height
// are skipped.
void BasicCodeTextView::paintCarets(QPainter& painter)
{
    if (!caretVisible_) return;
    for (const BasicUTF16Offset caret : visibleCaretLocations()) {
        QTextCursor cursor(document());
        cursor.setPosition(int(std::clamp<BasicUTF16Offset>(caret, 0, textLength())));
        const QRect rect = cursorRect(cursor);
        if (rect.height() <= 0) continue;
        painter.fillRect(QRectF(std::floor(rect.x()), rect.y(), caretWidth, std::max(rect.height(), 1)),
                         BasicEditorStyle::insertionPointColor());
    }
}
