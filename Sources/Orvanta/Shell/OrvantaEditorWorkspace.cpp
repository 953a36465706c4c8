/*
 * Stacks the tab row, a header and the editor host in a column and keeps them in step with
 * `OrvantaMainWindowState` by handling its `changed` signal field by field. The editor widget is
 * created here and replaced whenever the active document's id changes. It reads and writes the
 * state through the callbacks in `BasicCodeEditorInputs`: text edits go back through
 * `OrvantaDocumentActions::setActiveEditorSource`, while cursor, snippet and signature help
 * changes go through `state_.set`. The signature hint is a child of the editor host that is not in
 * its layout, kept above the editor and repositioned by the event filter when the host is resized.
 */
#include "Shell/OrvantaEditorWorkspace.hpp"

#include "LibraryCatalog/LibraryCatalogStore.hpp"

#include "Debugger/DebugBreakpoints.hpp"
#include "Editor/BasicCodeEditor.hpp"
#include "Editor/BasicCodeEditorHandle.hpp"
#include "EditorServices/BasicIntelliSense.hpp"
#include "Shell/OrvantaDocumentActions.hpp"
#include "Shell/OrvantaDocumentTabBar.hpp"
#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSignatureHint.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

using Field = OrvantaStateField;

namespace {
// The "#row" selector limits the background to this widget, so children placed in the row are not
// painted with it.
QWidget* filledRow(QWidget* parent, const QString& background, int height)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("row"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#row { background: %1; }").arg(background));
    row->setFixedHeight(height);
    return row;
}
} // namespace

OrvantaEditorWorkspace::OrvantaEditorWorkspace(OrvantaMainWindowState& state, OrvantaDocumentActions& actions,
                                               QWidget* parent)
    : QWidget(parent), state_(state), actions_(actions)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget* tabRow = filledRow(this, OrvantaPalette::css(OrvantaPalette::toolbar, 0.7), 35);
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabBar_ = new OrvantaDocumentTabBar(state_, actions_, tabRow);
    tabLayout->addWidget(tabBar_);
    column->addWidget(tabRow);
    column->addWidget(orvantaSeparatorLine(this));

    QWidget* header = filledRow(this, OrvantaPalette::css(OrvantaPalette::editorHeader), 43);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(17, 0, 17, 0);
    headerLayout->setSpacing(9);
    auto* symbol = new QLabel(header);
    symbol->setPixmap(
        OrvantaSymbols::pixmap(QStringLiteral("chevron.left.forwardslash.chevron.right"), 14, OrvantaPalette::blue));
    headerTitle_ = new QLabel(header);
    headerTitle_->setFont(orvantaFont(13, QFont::DemiBold));
    headerTitle_->setStyleSheet(QStringLiteral("color: %1;").arg(OrvantaPalette::css(OrvantaPalette::primaryText)));
    unsavedDot_ = new QLabel(header);
    unsavedDot_->setPixmap(orvantaDotPixmap(OrvantaPalette::orange, 6));
    unsavedDot_->setToolTip(QStringLiteral("Unsaved changes"));
    unsavedDot_->setAccessibleName(QStringLiteral("Unsaved changes"));
    auto* chip = new QLabel(QStringLiteral("Didir Odizu"), header);
    QFont chipFont = orvantaFont(9, QFont::Bold);
    chipFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    chip->setFont(chipFont);
    chip->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 4px 8px;")
            .arg(OrvantaPalette::css(OrvantaPalette::secondaryText), OrvantaPalette::css(OrvantaPalette::badge)));
    headerLayout->addWidget(symbol);
    headerLayout->addWidget(headerTitle_);
    headerLayout->addWidget(unsavedDot_);
    headerLayout->addStretch(1);
    headerLayout->addWidget(chip, 0, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(orvantaSeparatorLine(this));

    editorHost_ = new QWidget(this);
    editorHost_->setObjectName(QStringLiteral("editorHost"));
    editorHost_->setAttribute(Qt::WA_StyledBackground);
    editorHost_->setStyleSheet(
        QStringLiteral("#editorHost { background: %1; }").arg(OrvantaPalette::css(OrvantaPalette::editor)));
    auto* hostLayout = new QVBoxLayout(editorHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // Lets `eventFilter` see the host's resizes, so the floating hint can follow its right edge.
    editorHost_->installEventFilter(this);
    column->addWidget(editorHost_, 1);

    // Parented to the host but never added to its layout, so the hint floats over the editor.
    hint_ = new OrvantaSignatureHint(editorHost_);
    hint_->hide();

    connect(&state_, &OrvantaMainWindowState::changed, this,
            [this](Field field) { stateChanged(static_cast<int>(field)); });
    // Builds the first editor and header before any change arrives.
    rebuildEditorIfNeeded();
    refreshHeader();
}

void OrvantaEditorWorkspace::stateChanged(int raw)
{
    switch (static_cast<Field>(raw)) {
    case Field::editorDocuments:
    case Field::selectedEditorDocumentID:
        // The editor is rebuilt only when the active id differs. Either way, `inputsChanged` then
        // tells the current editor to read its inputs again.
        tabBar_->refresh();
        refreshHeader();
        rebuildEditorIfNeeded();
        if (editor_) editor_->inputsChanged();
        break;
    case Field::debug: {
        // Snapshots touch the same field; only a change of the dots concerns the editor.
        std::set<int> lines = DebugBreakpoints::activeDocumentBreakpointLines(state_);
        // The stored lines are replaced either way, so the next debug change is compared with what
        // was last seen.
        if (editor_ && lines != shownBreakpointLines_) editor_->inputsChanged();
        shownBreakpointLines_ = std::move(lines);
        break;
    }
    case Field::pendingSnippet:
        // Only a newly set snippet is passed on; clearing it does not notify the editor.
        if (editor_ && state_.pendingSnippet) editor_->inputsChanged();
        break;
    case Field::currentSignatureHelp: refreshHint(); break;
    default: break;
    }
}

void OrvantaEditorWorkspace::rebuildEditorIfNeeded()
{
    // Compared by id, so edits to the same document's text never replace the editor.
    const QString id = state_.activeDocument().id.toString();
    if (editor_ && id == editorDocumentID_) return;
    editorDocumentID_ = id;
    // A fresh editor per document: its undo history and caret belong to that document. It starts
    // with the caret at the start and reports again once the user moves it.
    delete editor_;
    editor_ = nullptr;
    state_.set(state_.cursorLine, 1, Field::cursor);
    state_.set(state_.cursorColumn, 1, Field::cursor);
    state_.set(state_.currentSignatureHelp, std::optional<BasicSignatureHelp>(), Field::currentSignatureHelp);
    BasicCodeEditorInputs inputs;
    // Each getter reads the active document when it is called, not when it was created, so the
    // editor always sees the current text.
    inputs.text = {[this] { return state_.activeDocument().source; },
                   [this](const QString& text) { actions_.setActiveEditorSource(text); }};
    inputs.pendingSnippet = {[this] { return state_.pendingSnippet; },
                             [this](const std::optional<QString>& snippet) {
                                 state_.set(state_.pendingSnippet, snippet, Field::pendingSnippet);
                             }};
    inputs.completionEntries = [this]() -> const std::vector<BasicLibraryEntry>& {
        // Uses the loaded library catalog when there is one, otherwise the standard entries. A
        // reference is returned, so both sources must outlive the editor's use of it.
        return state_.libraryCatalog ? state_.libraryCatalog->entries() : BasicIntelliSense::standardEntries();
    };
    inputs.editorHandle = state_.editorHandle;
    inputs.breakpointLines = [this] {
        // Records what it returns, so the `debug` case above compares with the lines this editor
        // last read.
        shownBreakpointLines_ = DebugBreakpoints::activeDocumentBreakpointLines(state_);
        return shownBreakpointLines_;
    };
    inputs.onBreakpointToggle = [this](int line) { DebugBreakpoints::toggleFromEditor(state_, line); };
    inputs.onCursorChange = [this](int line, int column) {
        state_.set(state_.cursorLine, line, Field::cursor);
        state_.set(state_.cursorColumn, column, Field::cursor);
    };
    inputs.onSignatureHelpChange = [this](const std::optional<BasicSignatureHelp>& help) {
        state_.set(state_.currentSignatureHelp, help, Field::currentSignatureHelp);
    };
    editor_ = makeBasicCodeEditor(std::move(inputs), editorHost_);
    editorHost_->layout()->addWidget(editor_);
    // Raised after the new editor joins the layout, since a child added later would otherwise
    // cover the hint.
    hint_->raise();
}

void OrvantaEditorWorkspace::refreshHeader()
{
    const EditorDocument& document = state_.activeDocument();
    // A document without a file always shows "Untitled.sb" here, even when its tab reads "Untitled
    // 2.sb".
    headerTitle_->setText(document.fileURL ? QFileInfo(*document.fileURL).fileName() : QStringLiteral("Untitled.sb"));
    unsavedDot_->setVisible(document.isDirty());
}

QString OrvantaEditorWorkspace::headerTitle() const { return headerTitle_->text(); }
// `isHidden` is used instead of `isVisible`, so the answer does not depend on whether the window
// itself is on screen.
bool OrvantaEditorWorkspace::headerShowsUnsavedDot() const { return !unsavedDot_->isHidden(); }

void OrvantaEditorWorkspace::refreshHint()
{
    if (!state_.currentSignatureHelp) {
        hint_->hide();
        return;
    }
    // Decided before `show`; an already visible hint only updates its content and position,
    // without sliding again.
    const bool entering = hint_->isHidden();
    hint_->show(*state_.currentSignatureHelp);
    placeHint();
    hint_->raise();
    if (entering) {
        // The card slides in from the top edge.
        auto* slide = new QPropertyAnimation(hint_, "pos", hint_);
        slide->setDuration(140);
        slide->setStartValue(QPoint(hint_->x(), -hint_->height()));
        slide->setEndValue(hint_->pos());
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void OrvantaEditorWorkspace::placeHint()
{
    // Resizes to the new content first, so that the width used below is current. Example: a host
    // 800 wide with a hint 300 wide puts it at x = 488, y = 12.
    hint_->adjustSize();
    hint_->move(editorHost_->width() - hint_->width() - 12, 12);
}

bool OrvantaEditorWorkspace::eventFilter(QObject* watched, QEvent* event)
{
    // Only reacts to host resizes while the hint is shown. The event is never consumed.
    if (watched == editorHost_ && event->type() == QEvent::Resize && !hint_->isHidden()) placeHint();
    return QWidget::eventFilter(watched, event);
}
