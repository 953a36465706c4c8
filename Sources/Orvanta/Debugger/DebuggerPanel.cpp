/*
 * Builds the Debug panel and keeps it in step with the main window state. The constructor builds a
 * header and four bodies in a stacked widget. refresh picks the body from whether there is a debug
 * session, a snapshot and a running program, updates the breakpoint box each time, and fills the
 * live body from the snapshot only when that body is shown. Button clicks go to the debugger, to
 * the session held in the state, or to the breakpoint list; their effects come back as state
 * changes that call refresh again. breakpointRemoveButtons and breakpointRows read back the rows
 * the breakpoint box shows.
 */
#include "Debugger/DebuggerPanel.hpp"

#include "Core/BasicDebugSession.hpp"
#include "Debugger/DebugBreakpoints.hpp"
#include "Debugger/DebugInspectionSections.hpp"
#include "Debugger/DebugPanelStyle.hpp"
#include "Debugger/DebugPresentation.hpp"
#include "Debugger/ProgramDebugger.hpp"
#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace OrvantaPalette;
using DebugPanelStyle::ButtonStyle;
using DebugPanelStyle::label;
using Field = OrvantaStateField;

namespace {
// Returns a vertical layout installed on widget, with the same margin on all four sides.
QVBoxLayout* column(QWidget* widget, int spacing, int margin = 0)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// Returns a horizontal layout installed on widget, with no margins.
QHBoxLayout* row(QWidget* widget, int spacing)
{
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Returns a label that shows a symbol drawn as a pixmap rather than as text.
QLabel* symbolLabel(const QString& symbol, double points, const QColor& colour, QWidget* parent)
{
    auto* result = new QLabel(parent);
    result->setPixmap(OrvantaSymbols::pixmap(symbol, points, colour));
    return result;
}
} // namespace

DebuggerPanel::DebuggerPanel(ProgramDebugger& debugger, QWidget* parent)
    : QWidget(parent), debugger_(debugger), state_(debugger.state())
{
    setObjectName(QStringLiteral("debuggerPanel"));
    QVBoxLayout* layout = column(this, 0);
    layout->addWidget(buildHeader());
    layout->addWidget(DebugPanelStyle::separator(this));
    bodies_ = new QStackedWidget(this);
    // Each body is stored at its Body value's index. refresh shows a body with setCurrentWidget,
    // so the stack's own order does not matter.
    bodyWidgets_[static_cast<int>(Body::introduction)] = buildIntroduction();
    bodyWidgets_[static_cast<int>(Body::waiting)] = buildCentredBody(false);
    bodyWidgets_[static_cast<int>(Body::unreached)] = buildCentredBody(true);
    bodyWidgets_[static_cast<int>(Body::live)] = buildLive();
    for (QWidget* body : bodyWidgets_) bodies_->addWidget(body);
    layout->addWidget(bodies_, 1);

    // Only these fields can change the body, the snapshot, the active document's breakpoints or
    // the cursor line; other changes are ignored.
    connect(&state_, &OrvantaMainWindowState::changed, this, [this](Field field) {
        switch (field) {
        case Field::debug:
        case Field::run:
        case Field::cursor:
        case Field::editorDocuments:
        case Field::selectedEditorDocumentID: refresh(); break;
        default: break;
        }
    });
    // Every widget that refresh touches (start_, cursor_ and those of the live body) exists by
    // now, because all four bodies were built above.
    refresh();
}

QWidget* DebuggerPanel::buildHeader()
{
    auto* header = new QWidget(this);
    // Spacing of 4 between the title row and the description, with margins of 13 on each side.
    QVBoxLayout* layout = column(header, 4, 13);
    auto* titleRow = new QWidget(header);
    QHBoxLayout* titleLayout = row(titleRow, 6);
    titleLayout->addWidget(label(QStringLiteral("Program Debugger"), 15, QFont::DemiBold, primaryText, titleRow));
    titleLayout->addStretch(1);
    titleLayout->addWidget(symbolLabel(QStringLiteral("ladybug.fill"), 15, DebugPanelStyle::debuggerPurple, titleRow));
    layout->addWidget(titleRow);
    // Passing true as the last argument makes the description wrap instead of widening the panel.
    layout->addWidget(label(QStringLiteral("Pause your program, move through it one line at a time, and see what its "
                                           "variables contain."),
                            10, QFont::Normal, secondaryText, header, false, true));
    return header;
}

QWidget* DebuggerPanel::buildIntroduction()
{
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("debugIntroduction"));
    QVBoxLayout* layout = column(body, 12, 14);
    layout->addWidget(
        label(QStringLiteral("Find problems before they find you."), 13, QFont::DemiBold, primaryText, body));
    layout->addWidget(
        label(QStringLiteral("Debug mode starts your program paused before its first line. Move through the "
                             "code a step at a time, see how values change, follow Subroutine calls, and "
                             "choose lines where the program should pause."),
              11, QFont::Normal, secondaryText, body, false, true));
    auto* box = new QWidget(body);
    box->setObjectName(QStringLiteral("debugFeatureBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#debugFeatureBox { background: white; border-radius: 8px; }"));
    QVBoxLayout* boxLayout = column(box, 7, 10);
    // Each pair holds a feature's text and its symbol name.
    const std::pair<const char*, const char*> features[] = {
        {"Step Into, Step Over and Step Out", "arrow.turn.down.right"},
        {"See variables and their current values", "curlybraces"},
        {"Follow the active Subroutine call stack", "list.number"},
        {"Pause on lines you choose", "circle.dashed"},
    };
    for (const auto& [text, symbol] : features) {
        auto* feature = new QWidget(box);
        QHBoxLayout* featureLayout = row(feature, 7);
        featureLayout->addWidget(symbolLabel(QString::fromLatin1(symbol), 10, primaryText, feature));
        featureLayout->addWidget(label(QString::fromUtf8(text), 10, QFont::Medium, primaryText, feature), 1);
        boxLayout->addWidget(feature);
    }
    layout->addWidget(box);
    // refresh enables start_ only while no program is running.
    start_ = DebugPanelStyle::button(QStringLiteral("Start Debugging"), QStringLiteral("ladybug.fill"), 11,
                                     QFont::DemiBold, ButtonStyle::prominent, body);
    connect(start_, &QPushButton::clicked, this, [this] { debugger_.startDebugging(); });
    layout->addWidget(start_, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return body;
}

QWidget* DebuggerPanel::buildCentredBody(bool unreached)
{
    auto* body = new QWidget(this);
    body->setObjectName(unreached ? QStringLiteral("debugUnreached") : QStringLiteral("debugWaiting"));
    // The stretches above and below the content centre it vertically.
    QVBoxLayout* outer = column(body, 0, 14);
    outer->addStretch(1);
    auto* content = new QWidget(body);
    QVBoxLayout* layout = column(content, 9);
    if (unreached) {
        layout->addWidget(symbolLabel(QStringLiteral("info.circle"), 20, blue, content));
        layout->addWidget(label(QStringLiteral("The program didn't reach a line of BASIC code."), 11, QFont::Medium,
                                primaryText, content, false, true));
        layout->addWidget(
            label(QStringLiteral("It may be empty or may have stopped during startup. Open Program Output to "
                                 "see the explanation."),
                  10, QFont::Normal, secondaryText, content, false, true));
        viewOutput_ = DebugPanelStyle::button(QStringLiteral("View Program Output"), QStringLiteral("terminal"), 10,
                                              QFont::DemiBold, ButtonStyle::prominent, content);
        // Switches the window to the output panel through the shared state.
        connect(viewOutput_, &QPushButton::clicked, this,
                [this] { state_.set(state_.selectedPanel, OrvantaPanel::output, Field::selectedPanel); });
        layout->addWidget(viewOutput_, 0, Qt::AlignLeft);
    } else {
        auto* progress = new QProgressBar(content);
        // A range of 0 to 0 makes the bar a busy indicator with no progress value.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(60, 6);
        layout->addWidget(progress);
        layout->addWidget(
            label(QStringLiteral("Getting your program ready…"), 11, QFont::Medium, primaryText, content));
        layout->addWidget(label(QStringLiteral("The debugger will pause when it reaches the first line of BASIC code."),
                                10, QFont::Normal, secondaryText, content, false, true));
    }
    outer->addWidget(content);
    outer->addStretch(1);
    return body;
}

QWidget* DebuggerPanel::buildLive()
{
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("debugLive"));
    QVBoxLayout* layout = column(body, 0);
    layout->addWidget(buildStatusRow(body));
    layout->addWidget(buildControlRow(body));
    layout->addWidget(buildPauseOnLine(body));
    layout->addWidget(DebugPanelStyle::separator(body));
    // The scroll area takes the remaining height. widgetResizable lets the sections follow its
    // width, and with the vertical bar always shown, the viewport keeps the same width whether or
    // not the sections overflow.
    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("debugInspectionScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The sections read the state themselves; refreshLive only asks them to refresh.
    sections_ = new DebugInspectionSections(state_, scroll);
    scroll->setWidget(sections_);
    scroll->viewport()->setAutoFillBackground(false);
    sections_->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    return body;
}

QWidget* DebuggerPanel::buildStatusRow(QWidget* parent)
{
    statusRow_ = new QWidget(parent);
    statusRow_->setObjectName(QStringLiteral("debugStatusRow"));
    statusRow_->setAttribute(Qt::WA_StyledBackground);
    QHBoxLayout* layout = row(statusRow_, 8);
    layout->setContentsMargins(13, 10, 13, 10);
    // refreshLive sets the dot's pixmap, and only when the status colour changes.
    statusDot_ = new QLabel(statusRow_);
    statusDot_->setFixedSize(8, 8);
    layout->addWidget(statusDot_, 0, Qt::AlignVCenter);
    auto* texts = new QWidget(statusRow_);
    QVBoxLayout* textLayout = column(texts, 2);
    statusTitle_ = label(QString(), 11, QFont::DemiBold, primaryText, texts);
    statusTitle_->setObjectName(QStringLiteral("debugStatusTitle"));
    statusSource_ = label(QString(), 9, QFont::Normal, secondaryText, texts);
    textLayout->addWidget(statusTitle_);
    textLayout->addWidget(statusSource_);
    layout->addWidget(texts, 1);
    // true makes the step count monospaced, so its width changes only with its number of
    // characters.
    stepCount_ = label(QString(), 9, QFont::Normal, secondaryText, statusRow_, true);
    stepCount_->setObjectName(QStringLiteral("debugStepCount"));
    layout->addWidget(stepCount_);
    return statusRow_;
}

QWidget* DebuggerPanel::buildControlRow(QWidget* parent)
{
    auto* controls = new QWidget(parent);
    QHBoxLayout* layout = row(controls, 5);
    // Narrow panels keep the gaps between the buttons and give up some of the outer margin.
    layout->setContentsMargins(6, 9, 6, 9);
    // All the buttons are created here; refreshLive decides which ones are visible.
    debugAgain_ = DebugPanelStyle::button(QStringLiteral("Debug Again"), QStringLiteral("arrow.clockwise"), 10,
                                          QFont::DemiBold, ButtonStyle::prominent, controls);
    continue_ = DebugPanelStyle::button(QStringLiteral("Continue"), QStringLiteral("play.fill"), 10, QFont::DemiBold,
                                        ButtonStyle::prominent, controls);
    stepInto_ = DebugPanelStyle::button(QStringLiteral("Step Into"), QStringLiteral("arrow.right"), 9, QFont::Medium,
                                        ButtonStyle::bordered, controls);
    stepInto_->setToolTip(QStringLiteral("Run the next line. If it calls a Sub, follow the code inside that Sub."));
    stepOver_ = DebugPanelStyle::button(QStringLiteral("Step Over"), QStringLiteral("arrow.turn.down.right"), 9,
                                        QFont::Medium, ButtonStyle::bordered, controls);
    stepOver_->setToolTip(QStringLiteral("Run the next line, including any Sub it calls, and pause when it returns."));
    stepOut_ = DebugPanelStyle::button(QStringLiteral("Step Out"), QStringLiteral("arrow.up.to.line"), 9, QFont::Medium,
                                       ButtonStyle::bordered, controls);
    stepOut_->setToolTip(QStringLiteral("Finish the current Sub and pause where it was called."));
    pause_ = DebugPanelStyle::button(QStringLiteral("Pause"), QStringLiteral("pause.fill"), 10, QFont::DemiBold,
                                     ButtonStyle::bordered, controls);
    stop_ = DebugPanelStyle::button(QStringLiteral("Stop"), QStringLiteral("stop.fill"), 10, QFont::Medium,
                                    ButtonStyle::bordered, controls, orange);
    for (QPushButton* button : {debugAgain_, continue_, stepInto_, stepOver_, stepOut_, pause_})
        layout->addWidget(button);
    layout->addStretch(1);
    layout->addWidget(stop_);

    // The session's effects come back as snapshots through the update handler.
    auto session = [this] { return state_.debugSession; };
    // Debug Again starts a new session through the debugger, as the introduction's Start button
    // does.
    connect(debugAgain_, &QPushButton::clicked, this, [this] { debugger_.startDebugging(); });
    // session() reads state_.debugSession at click time, so each button acts on the current
    // session, and a click with no session does nothing.
    connect(continue_, &QPushButton::clicked, this, [session] {
        if (auto s = session()) s->continueExecution();
    });
    connect(stepInto_, &QPushButton::clicked, this, [session] {
        if (auto s = session()) s->stepInto();
    });
    connect(stepOver_, &QPushButton::clicked, this, [session] {
        if (auto s = session()) s->stepOver();
    });
    connect(stepOut_, &QPushButton::clicked, this, [session] {
        if (auto s = session()) s->stepOut();
    });
    connect(pause_, &QPushButton::clicked, this, [session] {
        if (auto s = session()) s->requestPause();
    });
    // Stop goes through the debugger rather than straight to the session.
    connect(stop_, &QPushButton::clicked, this, [this] { debugger_.stopProgram(); });
    return controls;
}

QWidget* DebuggerPanel::buildPauseOnLine(QWidget* parent)
{
    auto* outer = new QWidget(parent);
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(11, 0, 11, 9);
    auto* box = new QWidget(outer);
    box->setObjectName(QStringLiteral("debugPauseOnLine"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("#debugPauseOnLine { background: %1; border-radius: 8px; }").arg(css(badge, 0.65)));
    QVBoxLayout* layout = column(box, 6, 9);
    auto* titleRow = new QWidget(box);
    QHBoxLayout* titleLayout = row(titleRow, 6);
    titleLayout->addWidget(
        DebugPanelStyle::sectionTitle(QStringLiteral("PAUSE ON A LINE"), QStringLiteral("circle.dashed"), titleRow));
    titleLayout->addStretch(1);
    titleLayout->addSpacing(4);
    // refreshBreakpointList changes the title between Add and Remove, depending on whether the
    // cursor line has a breakpoint.
    cursor_ = DebugPanelStyle::button(QStringLiteral("Add at cursor"), QString(), 9, QFont::Medium,
                                      ButtonStyle::bordered, titleRow);
    cursor_->setObjectName(QStringLiteral("debugCursorButton"));
    // Toggles the breakpoint at the editor cursor's line, so the same button either adds or
    // removes it.
    connect(cursor_, &QPushButton::clicked, this, [this] { DebugBreakpoints::toggle(state_, state_.cursorLine); });
    titleLayout->addWidget(cursor_);
    layout->addWidget(titleRow);
    layout->addWidget(
        label(QStringLiteral("Right-click a line or click its gutter marker. You can also add a breakpoint at "
                             "the editor cursor."),
              9, QFont::Normal, secondaryText, box, false, true));
    // refreshBreakpointList shows either breakpointList_ or noBreakpoints_, never both.
    breakpointList_ = new QWidget(box);
    breakpointLayout_ = column(breakpointList_, 4);
    layout->addWidget(breakpointList_);
    noBreakpoints_ = label(QStringLiteral("No breakpoints in this file."), 10, QFont::Normal, secondaryText, box);
    layout->addWidget(noBreakpoints_);
    outerLayout->addWidget(box);
    return outer;
}

// The cases are checked in order. A session with a snapshot is live, even after the program has
// ended. A session without a snapshot is waiting while the program runs, and unreached once it has
// stopped without one. With no session the introduction shows.
DebuggerPanel::Body DebuggerPanel::body() const
{
    if (state_.debugSession && state_.debugSnapshot) return Body::live;
    if (state_.debugSession && state_.isRunning) return Body::waiting;
    if (state_.debugSession) return Body::unreached;
    return Body::introduction;
}

void DebuggerPanel::refresh()
{
    const Body current = body();
    bodies_->setCurrentWidget(bodyWidgets_[static_cast<int>(current)]);
    start_->setEnabled(!state_.isRunning);
    // The breakpoint box is part of the live body but is updated on every refresh, so it is
    // current whenever the live body appears.
    refreshBreakpointList();
    // refreshLive dereferences state_.debugSnapshot, which body() guarantees only for Body::live.
    if (current == Body::live) refreshLive();
}

void DebuggerPanel::refreshLive()
{
    const BasicDebugSnapshot& snapshot = *state_.debugSnapshot;
    // A paused snapshot gives the status row the paused background; otherwise the row uses the
    // badge colour.
    statusRow_->setStyleSheet(QStringLiteral("#debugStatusRow { background: %1; }")
                                  .arg(snapshot.isPaused ? css(DebugPanelStyle::pausedBackground) : css(badge)));
    const QColor colour = DebugPresentation::statusColour(snapshot);
    // statusColour_ holds the last colour, so the dot's pixmap is drawn again only when the colour
    // changes.
    if (colour != statusColour_) {
        statusColour_ = colour;
        statusDot_->setPixmap(orvantaDotPixmap(colour, 8));
    }
    statusTitle_->setText(DebugPresentation::statusTitle(snapshot));
    // The dot has no text, so it carries the title as its accessible name.
    statusDot_->setAccessibleName(statusTitle_->text());
    statusSource_->setText(QString::fromStdString(snapshot.location.sourceName));
    stepCount_->setText(DebugPresentation::stepCountText(snapshot));

    // A finished snapshot shows only Debug Again. A paused one shows Continue, the three step
    // buttons and Stop. A running, unpaused one shows Pause and Stop.
    const bool finished = snapshot.isFinished;
    const bool paused = snapshot.isPaused && !finished;
    debugAgain_->setVisible(finished);
    for (QPushButton* button : {continue_, stepInto_, stepOver_, stepOut_}) button->setVisible(paused);
    // Step Out is disabled at the top level, where the call stack is empty.
    stepOut_->setEnabled(!snapshot.callStack.empty());
    pause_->setVisible(!paused && !finished);
    stop_->setVisible(!finished);

    const QString activeName = DebugBreakpoints::activeSourceName(state_);
    // Add at cursor is disabled only while the program runs in a source other than the active
    // document. Once the run has ended, or when the names match, it stays enabled.
    cursor_->setEnabled(!(state_.isRunning && snapshot.location.sourceName != activeName.toStdString()));
    sections_->refresh();
}

void DebuggerPanel::refreshBreakpointList()
{
    const std::set<int> lines = DebugBreakpoints::activeDocumentBreakpointLines(state_);
    // If the cursor line is already in the active document's breakpoint lines, the button offers
    // to remove it; otherwise it offers to add one.
    const QString cursorTitle =
        lines.count(state_.cursorLine) ? QStringLiteral("Remove at cursor") : QStringLiteral("Add at cursor");
    if (cursor_->text() != cursorTitle) {
        cursor_->setText(cursorTitle);
        cursor_->setAccessibleName(cursorTitle);
        // The minimum width follows the new title's size hint, so the layout does not squeeze the
        // longer "Remove at cursor".
        cursor_->setMinimumWidth(cursor_->sizeHint().width());
    }
    std::vector<BasicDebugBreakpoint> breakpoints = DebugBreakpoints::activeDocumentBreakpoints(state_);
    noBreakpoints_->setVisible(breakpoints.empty());
    breakpointList_->setVisible(!breakpoints.empty());
    // Rows are rebuilt only when the list differs from the one last shown. breakpointsShownOnce_
    // forces the first build even when the two lists compare equal.
    if (breakpointsShownOnce_ && breakpoints == shownBreakpoints_) return;
    breakpointsShownOnce_ = true;
    // Old rows are taken out of the layout and their widgets are deleted later by the event loop,
    // so a remove button that is still handling its click is not destroyed in the middle of it.
    while (QLayoutItem* item = breakpointLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const BasicDebugBreakpoint& breakpoint : breakpoints) {
        auto* entry = new QWidget(breakpointList_);
        entry->setObjectName(QStringLiteral("debugBreakpointRow"));
        QHBoxLayout* layout = row(entry, 7);
        layout->addWidget(symbolLabel(QStringLiteral("circle.fill"), 7, DebugPanelStyle::breakpointRed, entry), 0,
                          Qt::AlignVCenter);
        QLabel* text = label(QStringLiteral("Line ") + QString::number(breakpoint.line), 10, QFont::Normal, primaryText,
                             entry, true);
        text->setObjectName(QStringLiteral("debugBreakpointLine"));
        layout->addWidget(text);
        layout->addStretch(1);
        QPushButton* remove = DebugPanelStyle::button(QString(), QStringLiteral("xmark.circle.fill"), 11, QFont::Normal,
                                                      ButtonStyle::plain, entry, secondaryText);
        remove->setObjectName(QStringLiteral("debugBreakpointRemove"));
        remove->setAccessibleName(QStringLiteral("Remove this breakpoint"));
        remove->setToolTip(QStringLiteral("Remove this breakpoint"));
        // breakpoint is captured by value, so the button removes the breakpoint its row shows even
        // after shownBreakpoints_ is replaced.
        connect(remove, &QPushButton::clicked, this,
                [this, breakpoint] { DebugBreakpoints::remove(state_, breakpoint); });
        layout->addWidget(remove);
        breakpointLayout_->addWidget(entry);
    }
    // The list is kept for the comparison on the next refresh.
    shownBreakpoints_ = std::move(breakpoints);
}

// Walks the layout in row order and returns each row's remove button, found by its object name.
// The rows follow the order of activeDocumentBreakpoints, and rows already taken out for deletion
// are not counted.
std::vector<QPushButton*> DebuggerPanel::breakpointRemoveButtons() const
{
    std::vector<QPushButton*> buttons;
    for (int index = 0; index < breakpointLayout_->count(); ++index)
        if (QWidget* entry = breakpointLayout_->itemAt(index)->widget())
            buttons.push_back(entry->findChild<QPushButton*>(QStringLiteral("debugBreakpointRemove")));
    return buttons;
}

// Walks the layout the same way and returns each row's "Line N" text, in the order the rows are
// shown.
QStringList DebuggerPanel::breakpointRows() const
{
    QStringList rows;
    for (int index = 0; index < breakpointLayout_->count(); ++index)
        if (QWidget* entry = breakpointLayout_->itemAt(index)->widget())
            rows.append(entry->findChild<QLabel*>(QStringLiteral("debugBreakpointLine"))->text());
    return rows;
}
