#include "Debugger/DebuggerInstallation.hpp"

#include "Debugger/DebugCommandButton.hpp"
#include "Debugger/DebuggerPanel.hpp"
#include "Run/ExecutionControls.hpp"
#include "Run/ProgramRunFlow.hpp"
#include "Shell/OrvantaMainWindow.hpp"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>

namespace {
// A window that closes while its program is paused ends the debug session, so the program's
// thread is not left waiting and quitting never hangs.
class CloseWatcher : public QObject {
public:
    CloseWatcher(OrvantaMainWindow& window, ProgramDebugger& debugger)
        : QObject(&debugger), watchedWindow_(&window), window_(&window), debugger_(&debugger)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared as a plain object: while the window is being destroyed it is no longer a main window.
        if (event->type() == QEvent::Close && watched == watchedWindow_) {
            // The window may still refuse to close (unsaved documents): look once it has decided.
            QTimer::singleShot(0, this, [this] {
                if (window_ && !window_->isVisible() && window_->state().isRunning && window_->state().debugSession)
                    debugger_->stopProgram();
            });
        }
        return false;
    }

private:
    const QObject* watchedWindow_;
    QPointer<OrvantaMainWindow> window_;
    QPointer<ProgramDebugger> debugger_;
};
} // namespace

ProgramDebugger* DebuggerInstallation::install(OrvantaMainWindow& window, ProgramDebugger::RunFlowHooks hooks,
                                               QWidget* buttonSlot)
{
    OrvantaMainWindowState& state = window.state();
    auto* debugger = new ProgramDebugger(state, std::move(hooks), &window);
    QWidget* slot = buttonSlot ? buttonSlot : window.executionGroupSlot();
    auto* button = new DebugCommandButton(slot);
    slot->layout()->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, debugger, &ProgramDebugger::startDebugging);
    auto refreshButton = [button, &state] { button->setEnabled(!state.isRunning); };
    QObject::connect(&state, &OrvantaMainWindowState::changed, button, [refreshButton](OrvantaStateField field) {
        if (field == OrvantaStateField::run) refreshButton();
    });
    refreshButton();
    window.debugPanelSlot()->layout()->addWidget(new DebuggerPanel(*debugger, window.debugPanelSlot()));
    new CloseWatcher(window, *debugger);
    return debugger;
}

ProgramDebugger* DebuggerInstallation::install(OrvantaMainWindow& window, ProgramRunFlow& flow)
{
    ProgramDebugger::RunFlowHooks hooks{
        [&flow](std::shared_ptr<BasicDebugSession> session) { flow.run(std::move(session)); },
        [&flow] { flow.stopProgram(); }};
    auto* controls = window.findChild<ExecutionControls*>();
    return install(window, std::move(hooks), controls ? controls->debugButtonSlot() : nullptr);
}
