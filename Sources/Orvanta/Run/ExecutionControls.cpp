/*
 * Builds the command bar's execution row: Run, Resume Events and Stop buttons in one group, then
 * an empty slot for a debugger's button. Clicks go straight to ProgramRunFlow. Which buttons show
 * follows OrvantaMainWindowState alone: each change of its run field calls refresh, which reads
 * isRunning and eventDispatchPaused.
 */
#include "Run/ExecutionControls.hpp"

#include "Run/ProgramRunFlow.hpp"
#include "Shell/OrvantaExecutionButtonLabel.hpp"
#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaShortcutText.hpp"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

// Makes one flat button with a pointing-hand cursor, parented to the group; the label object sets
// the button's face, and its title is reused as the accessible name.
QPushButton* executionButton(const OrvantaExecutionButtonLabel& label, const QString& help, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    label.apply(*button);
    button->setAccessibleName(label.title);
    button->setToolTip(help);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ExecutionControls::ExecutionControls(OrvantaMainWindowState& state, ProgramRunFlow& flow, QWidget* parent)
    : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("executionControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(15);

    auto* runGroup = new QWidget(this);
    auto* group = new QHBoxLayout(runGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(6);
    run_ =
        executionButton({QStringLiteral("Run"), QStringLiteral("play.fill"), OrvantaPalette::green, 20},
                        OrvantaShortcutText::helpText(QStringLiteral("Run program"), QStringLiteral("⌘R")), runGroup);
    // Qt does not fire a shortcut whose button is hidden, so Ctrl+R only acts while Run is shown,
    // that is while idle.
    run_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    resume_ = executionButton({QStringLiteral("Resume Events"), QStringLiteral("play.fill"), OrvantaPalette::green, 16},
                              QStringLiteral("Resume event dispatch after the failed handler"), runGroup);
    stop_ = executionButton({QStringLiteral("Stop"), QStringLiteral("stop.fill"), OrvantaPalette::orange, 20},
                            QStringLiteral("Stop the running program (Esc)"), runGroup);
    stop_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape));
    for (QPushButton* button : {run_, resume_, stop_}) {
        group->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addWidget(runGroup);

    debugSlot_ = new QWidget(this);
    debugSlot_->setObjectName(QStringLiteral("debugButtonSlot"));
    auto* debugLayout = new QHBoxLayout(debugSlot_);
    debugLayout->setContentsMargins(0, 0, 0, 0);
    // The slot's layout has no margins, so a button added later sits flush in the row.
    row->addWidget(debugSlot_);

    // The flow is the context object of these connections, so they are dropped if the flow is
    // destroyed before the buttons.
    connect(run_, &QPushButton::clicked, &flow, [&flow] { flow.run(); });
    connect(stop_, &QPushButton::clicked, &flow, &ProgramRunFlow::stopProgram);
    connect(resume_, &QPushButton::clicked, &flow, &ProgramRunFlow::resumeProgramEvents);
    // Only run-field changes matter here; changes to any other field of the shared state are
    // ignored.
    connect(&state_, &OrvantaMainWindowState::changed, this, [this](OrvantaStateField field) {
        if (field == OrvantaStateField::run) {
            refresh();
        }
    });
    // Applies the current state once, since a program may already be running when these controls
    // are built and no change signal arrives until the next transition.
    refresh();
}

void ExecutionControls::refresh()
{
    const bool running = state_.isRunning;
    // Paused counts only while running: with isRunning false, Run is shown alone whatever
    // eventDispatchPaused says.
    const bool paused = running && state_.eventDispatchPaused;
    run_->setVisible(!running);
    resume_->setVisible(paused);
    stop_->setVisible(running);
    debugSlot_->setEnabled(!running);
}
