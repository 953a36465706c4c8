#pragma once
// The debugger of one main window: the Debug command and the update handler that brings each
// snapshot of the session to the GUI thread and moves the editor to the paused line. The run
// itself belongs to the run flow, reached through two hooks. GUI thread only, except the
// update handler, which any thread may call.
#include "Core/BasicDebugSession.hpp"

#include <QObject>

#include <functional>
#include <memory>

class OrvantaMainWindowState;

class ProgramDebugger : public QObject {
    Q_OBJECT
public:
    struct RunFlowHooks {
        // Starts a run of the active document with the session (a plain run without one).
        std::function<void(std::shared_ptr<BasicDebugSession>)> run;
        std::function<void()> stopProgram;
    };

    ProgramDebugger(OrvantaMainWindowState& state, RunFlowHooks hooks, QObject* parent = nullptr);
    ~ProgramDebugger() override;

    OrvantaMainWindowState& state() const { return state_; }

    // A debug run of the active document, paused before its first line; nothing while running.
    void startDebugging();
    void stopProgram();

    // The handler a session of this window gets: each snapshot is applied on the GUI thread in the
    // order it was handed over, and only while `session` is still the window's session.
    static BasicDebugSession::UpdateHandler updateHandler(OrvantaMainWindowState& state,
                                                          const std::shared_ptr<BasicDebugSession>& session);

private:
    OrvantaMainWindowState& state_;
    RunFlowHooks hooks_;
    std::weak_ptr<BasicDebugSession> lastSession_;
};
