#include "Debugger/ProgramDebugger.hpp"

#include "Debugger/DebugBreakpoints.hpp"
#include "Editor/BasicCodeEditorHandle.hpp"
#include "Shell/OrvantaMainWindowState.hpp"

#include <QPointer>

#include <mutex>

using Field = OrvantaStateField;

namespace {
// The session hands snapshots over outside its lock, from the runtime thread (pauses, the end)
// and the GUI thread (continue, steps, stop), so a resumed copy of the last pause can arrive
// after the next pause. The statement count only grows and an ended run stays ended: an older
// snapshot is stale.
bool isStale(const BasicDebugSnapshot& incoming, const std::optional<BasicDebugSnapshot>& current)
{
    if (!current) return false;
    if (incoming.executedStatements != current->executedStatements)
        return incoming.executedStatements < current->executedStatements;
    return current->isFinished && !incoming.isFinished;
}

void applySnapshot(OrvantaMainWindowState& state, const BasicDebugSnapshot& snapshot)
{
    if (isStale(snapshot, state.debugSnapshot)) return;
    state.debugSnapshot = snapshot;
    state.touch(Field::debug);
    if (!snapshot.isPaused) return;
    if (DebugBreakpoints::activeSourceName(state).toStdString() == snapshot.location.sourceName)
        state.editorHandle->revealLine(static_cast<int>(std::min<std::int64_t>(snapshot.location.line, INT32_MAX)));
}
} // namespace

ProgramDebugger::ProgramDebugger(OrvantaMainWindowState& state, RunFlowHooks hooks, QObject* parent)
    : QObject(parent), state_(state), hooks_(std::move(hooks))
{
}

ProgramDebugger::~ProgramDebugger()
{
    // A paused program must not wait for a window that is gone (whose state may already be).
    if (const std::shared_ptr<BasicDebugSession> session = lastSession_.lock()) {
        session->setUpdateHandler({});
        const std::optional<BasicDebugSnapshot> snapshot = session->snapshot();
        if (!snapshot || !snapshot->isFinished) session->stop();
    }
}

BasicDebugSession::UpdateHandler ProgramDebugger::updateHandler(OrvantaMainWindowState& state,
                                                                const std::shared_ptr<BasicDebugSession>& session)
{
    // The runtime thread's way to the state: it posts only while the state lives. The state is
    // the first of the window's parts to go when the window closes, possibly while the program
    // is still ending; its destruction waits for a post in progress and ends any later one.
    struct StateLink {
        std::mutex mutex;
        OrvantaMainWindowState* state = nullptr;
    };
    auto link = std::make_shared<StateLink>();
    link->state = &state;
    QObject::connect(&state, &QObject::destroyed, [link] {
        std::lock_guard guard(link->mutex);
        link->state = nullptr;
    });
    const std::weak_ptr<BasicDebugSession> owner(session);
    return [link, owner](const BasicDebugSnapshot& snapshot) {
        std::lock_guard guard(link->mutex);
        if (!link->state) return;
        const QPointer<OrvantaMainWindowState> model(link->state);
        // Queued even on the GUI thread, so snapshots land in the order they were handed over
        // and the last one before the run flow's end-of-run work.
        QMetaObject::invokeMethod(
            link->state,
            [model, owner, snapshot] {
                if (!model) return;
                const std::shared_ptr<BasicDebugSession> current = owner.lock();
                if (!current || model->debugSession != current) return;
                applySnapshot(*model, snapshot);
            },
            Qt::QueuedConnection);
    };
}

void ProgramDebugger::startDebugging()
{
    if (state_.isRunning) return;
    const std::vector<BasicDebugBreakpoint> breakpoints(state_.debugBreakpoints.begin(), state_.debugBreakpoints.end());
    auto session = std::make_shared<BasicDebugSession>(breakpoints);
    session->setUpdateHandler(updateHandler(state_, session));
    lastSession_ = session;
    state_.set(state_.selectedPanel, OrvantaPanel::debug, Field::selectedPanel);
    state_.set(state_.statusMessage, QStringLiteral("Starting debugger…"), Field::statusMessage);
    if (hooks_.run) hooks_.run(std::move(session));
}

void ProgramDebugger::stopProgram()
{
    if (hooks_.stopProgram) hooks_.stopProgram();
}
