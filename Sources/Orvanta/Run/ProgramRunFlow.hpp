#pragma once
// The run flow of one main window: Run, Debug and "Orvanta.runProgram" start the active
// document on its own 64 MiB-stack thread; the thread's results come back as queued calls
// (second window check, event session, event handler failures, completion) that update the
// window's state. Stop and Resume Events act on the run in progress. GUI thread only.
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class BasicDebugSession;
class BasicExecutionCancellation;
class BasicRuntimeEventSession;
class GraphicsWindowSession;
class OrvantaDocumentActions;
class OrvantaMainWindowState;
class RunNativeLibraryLoader;
class TextWindowSession;
struct ProgramRunOutcome;
struct ProgramRunRequest;

class ProgramRunFlow : public QObject {
    Q_OBJECT
public:
    // The label of every runtime thread (the kernel keeps its first 15 bytes).
    static constexpr const char* runtimeThreadLabel = "io.orvanta.didirodizu.runtime";

    struct Environment {
        OrvantaMainWindowState& state;
        OrvantaDocumentActions& actions;
        TextWindowSession& textWindow;
        GraphicsWindowSession& graphicsWindow;
        // Opens a separate program window by identifier ("text-window", "graphics-window").
        std::function<void(const QString&)> openWindow;
        // By default the application's shared loader, asked afresh at every start.
        std::function<std::shared_ptr<RunNativeLibraryLoader>()> nativeLibraries;
    };

    explicit ProgramRunFlow(Environment environment, QObject* parent = nullptr);
    // Stops a run in progress and waits up to a second for its thread.
    ~ProgramRunFlow() override;

    void run(std::shared_ptr<BasicDebugSession> debugSession = nullptr);
    void stopProgram();
    void resumeProgramEvents();

    // Cancels a run in progress (quitting): stops it and waits up to `timeout` for the runtime
    // thread to end. True when no runtime thread is left.
    bool shutDown(std::chrono::milliseconds timeout);
    // Runtime threads of every flow that have not ended yet.
    static int liveRuntimeThreads();

signals:
    // After a run's completion has updated the state.
    void runCompleted();

private:
    struct RunLink;

    ProgramRunRequest describeProgram(std::string editorText) const;
    void placeProgramWindows(const std::string& detectionText);
    void startRuntimeThread(ProgramRunRequest request);
    void secondWindowCheck(std::uint64_t run, bool usesTextWindow, bool usesGraphicsWindow);
    void eventHandlerFailed(std::uint64_t run, const QString& message);
    void eventSessionReady(std::uint64_t run, std::shared_ptr<BasicRuntimeEventSession> session);
    void complete(std::uint64_t run, const ProgramRunOutcome& outcome, const std::string& editorText);
    void failToStart();
    QString currentEditorText();

    Environment environment_;
    std::shared_ptr<RunLink> link_;
    std::uint64_t runNumber_ = 0;
    std::shared_ptr<BasicExecutionCancellation> currentCancellation_;
    std::shared_ptr<BasicDebugSession> currentDebugSession_;
};
