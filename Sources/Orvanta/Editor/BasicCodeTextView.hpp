#pragma once
// The code editor's text view: a plain-text edit whose carets (its own and the extra ones), indent
// guides and breakpoint gutter are drawn by the editor. Extra carets and extra selections type and
// delete together, one undo step per edit. Offsets are UTF-16 units of the document text.
#include "EditorServices/BasicIndentGuides.hpp"
#include "EditorServices/BasicMultiCursorEditing.hpp"
#include "EditorServices/BasicUTF16Range.hpp"

#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class LineNumberRulerView;
class QMenu;

class BasicCodeTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    using TextEdit = BasicEditorEditingSupport::TextEdit;
    static constexpr int rulerThickness = 48;
    static constexpr double caretWidth = 1.35;

    explicit BasicCodeTextView(QWidget* parent = nullptr);
    ~BasicCodeTextView() override;

    // Set by the coordinator; each may be absent.
    std::function<bool(QKeyEvent&)> onCompletionKey;
    std::function<bool(const QKeyEvent&)> wantsCompletionKey; // the list is shown and takes this key
    std::function<void()> onManualCompletion;
    std::function<bool(QKeyEvent&)> onEditorShortcut;
    std::function<void(int)> onAddCursor;
    std::function<void(BasicUTF16Offset)> onAddCursorAt;
    std::function<void()> onSplitSelectionsIntoLines;
    // Asked before typed, committed or pasted text replaces `range`; no refuses the change.
    std::function<bool(BasicUTF16Range range, const QString& replacement)> onShouldChangeText;
    std::function<bool()> onInsertNewline; // yes: the Return was taken (path picker)
    std::function<void(int)> onBreakpointToggle;
    std::function<void()> onFind;

    // The editor text view that has keyboard focus, if any.
    static BasicCodeTextView* focusedEditor();

    QString text() const; // exact, LF between lines
    BasicUTF16Offset textLength() const;
    BasicUTF16Range selectedRange() const; // the primary selection
    std::vector<BasicUTF16Range> selectedRanges() const; // all selections, normalised
    int caretLine() const; // 1-based line of the primary caret

    // Breakpoints shown in the gutter and asked about by the context menu.
    void setBreakpointLines(const QSet<int>& lines);
    const QSet<int>& breakpointLines() const { return breakpointLines_; }
    LineNumberRulerView* ruler() const { return ruler_; }

    // Extra carets.
    std::vector<BasicUTF16Offset> allCaretLocations() const;
    const std::vector<BasicUTF16Offset>& additionalCaretLocations() const { return additionalCarets_; }
    const std::vector<BasicUTF16Range>& additionalSelections() const { return additionalSelections_; }
    bool hasAdditionalCarets() const { return !additionalCarets_.empty() || !additionalSelections_.empty(); }
    bool isApplyingCaretState() const { return applyingCaretState_; }
    void setCaretLocations(const std::vector<BasicUTF16Offset>& locations, BasicUTF16Offset primaryLocation);
    // Several selections at once; the last becomes the primary one.
    void setMultipleSelections(const std::vector<BasicUTF16Range>& ranges);
    void clearAdditionalCarets();
    bool applyMultiCaretEdits(std::vector<TextEdit> edits, const QString& actionName);

    // Typing: at every caret when there are extra ones; the range defaults to the selection.
    void insertText(const QString& text, std::optional<BasicUTF16Range> replacementRange = std::nullopt);
    void deleteBackward();
    void deleteForward();
    // Lines longer than this wrap anywhere: finding word boundaries in them takes quadratic time.
    static constexpr qsizetype longLineLength = 10000;
    // Chooses the wrap mode for text about to arrive (whole or inserted).
    void prepareWrapping(const QString& incoming, bool replacesAll);
    // Replaces the whole text as one undo step, keeping nothing of the extra carets.
    void replaceAllText(const QString& text, const QString& actionName);
    // The name of the step Undo would take back ("Typing", "Delete Backward", …).
    QString undoActionName() const;

    // Selects the start of a 1-based line and scrolls it into view.
    void revealLine(int line);
    // The 1-based line under a point of the viewport (1 in an empty text).
    int lineNumberAt(QPoint viewportPoint) const;
    // The context menu for a click on a point of the viewport; the caller owns it.
    QMenu* createEditorContextMenu(QPoint viewportPoint);

    // Drawing state that tests and the ruler read.
    bool caretsVisible() const { return caretVisible_; }
    const std::vector<BasicIndentGuide>& indentGuides();
    int guidesComputationCount() const { return guidesComputations_; }
    BasicUTF16Offset snappedOffset(BasicUTF16Offset offset) const; // never inside a surrogate pair

signals:
    void selectionDidChange();
    void focusedEditorChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class BasicEditorKeyMonitor;
    friend class LineNumberRulerView;
    bool shouldChangeText(BasicUTF16Range range, const QString& replacement);
    bool isTypedText(const QKeyEvent& event) const;
    void primarySelectionChanged();
    void updateExtraSelectionHighlights();
    void restartCaretBlink();
    void blinkCarets();
    void paintIndentGuides(QPainter& painter, const QRect& area);
    void paintCarets(QPainter& painter);
    std::vector<BasicUTF16Offset> visibleCaretLocations() const;
    std::pair<BasicUTF16Offset, BasicUTF16Offset> visibleTextRange() const;
    void paintAdditionalSelections(QPainter& painter);
    BasicUTF16Range composedCharacterRange(BasicUTF16Offset unit) const;
    void deleteComposedCharacters(bool backward);
    void updateRulerGeometry();
    void recordUndoName(const QString& name);

    LineNumberRulerView* ruler_ = nullptr;
    class BasicEditorKeyMonitor* keyMonitor_ = nullptr;
    QSet<int> breakpointLines_;
    std::vector<BasicUTF16Offset> additionalCarets_;
    std::vector<BasicUTF16Range> additionalSelections_; // non-empty, besides the primary one
    std::optional<BasicUTF16Range> expectedPrimarySelection_;
    bool applyingCaretState_ = false;
    bool caretVisible_ = true;
    QTimer blinkTimer_;
    std::vector<BasicIndentGuide> guides_;
    bool guidesDirty_ = true;
    mutable QString cachedText_;
    mutable bool textDirty_ = true;
    int guidesComputations_ = 0;
    QMap<int, QString> undoNames_; // by the undo stack depth after the step
    bool recordingOwnStep_ = false;
};
