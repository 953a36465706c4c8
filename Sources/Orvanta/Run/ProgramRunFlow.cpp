/*
 * Runs one program at a time from the editor. run() prepares the main-window state, builds a
 * ProgramRunRequest, opens the program's windows and starts a detached runtime thread that
 * executes runProgramJob. The runtime thread reports back only through RunLink::post, which queues
 * work onto the flow's thread and drops it once the flow is gone. Every posted callback carries
 * its run number and is ignored when a newer run has started. complete() clears the running state
 * and fills Output from the run's summary. stopProgram, shutDown and the destructor cancel the
 * run, and the last two wait for its thread.
 */
#include "Run/ProgramRunFlow.hpp"

#include "Core/BasicDebugSession.hpp"
#include "Core/BasicRuntimeEventSession.hpp"
#include "Editor/BasicCodeEditorHandle.hpp"
#include "Foundation/BasicDetachedThread.hpp"
#include "Packages/BasicModuleLoader.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Run/GraphicsWindowSession.hpp"
#include "Run/ProgramRunJob.hpp"
#include "Run/RunNativeLibraries.hpp"
#include "Run/RuntimeSettings.hpp"
#include "Run/TextWindowSession.hpp"
#include "Shell/OrvantaCommandLine.hpp"
#include "Shell/OrvantaDocumentActions.hpp"
#include "Shell/OrvantaMainWindowState.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <atomic>
#include <condition_variable>
#include <mutex>

using Field = OrvantaStateField;

namespace {

// Counts runtime threads across every flow. Each thread decrements the count as its last step,
// after posting its completion.
std::atomic<int> liveThreads{0};

QStringList toQStringList(const std::vector<std::string>& lines)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) {
        list.append(QString::fromStdString(line));
    }
    return list;
}

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

BasicDesktopSize mainScreenSize()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect frame = screen->geometry();
        if (frame.width() > 0 && frame.height() > 0) {
            return {static_cast<double>(frame.width()), static_cast<double>(frame.height())};
        }
    }
    // This fallback desktop size applies when there is no primary screen or the screen reports an
    // empty geometry.
    return {1440, 900};
}

} // namespace

// The runtime threads' way back to their flow: posts reach the flow while it lives and are
// dropped after it is gone; the flow waits here for its threads when it goes.
struct ProgramRunFlow::RunLink {
    // The lock guards flow and runningThreads. post queues its work while holding the lock, so the
    // destructor cannot clear flow in the middle of a post.
    std::mutex lock;
    ProgramRunFlow* flow = nullptr;
    int runningThreads = 0;
    std::condition_variable threadEnded;

    void post(std::function<void(ProgramRunFlow&)> work)
    {
        std::lock_guard guard(lock);
        // After the destructor clears flow, posts from runtime threads are dropped silently.
        if (!flow) {
            return;
        }
        ProgramRunFlow* target = flow;
        // The flow is the context object, so Qt discards the queued call when the flow is
        // destroyed before the call runs.
        QMetaObject::invokeMethod(
            target, [target, work = std::move(work)] { work(*target); }, Qt::QueuedConnection);
    }
};

ProgramRunFlow::ProgramRunFlow(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)), link_(std::make_shared<RunLink>())
{
    // Runtime threads can reach the flow only through this pointer, which the destructor clears
    // again.
    link_->flow = this;
    if (!environment_.nativeLibraries) {
        // Without an injected loader, each run asks the shared native library loader.
        environment_.nativeLibraries = [] { return RunNativeLibraryLoader::shared(); };
    }
}

ProgramRunFlow::~ProgramRunFlow()
{
    // Waits at most one second. A thread still running afterwards finds flow cleared, and its
    // completion post is dropped.
    shutDown(std::chrono::seconds(1));
    std::lock_guard guard(link_->lock);
    link_->flow = nullptr;
}

int ProgramRunFlow::liveRuntimeThreads() { return liveThreads.load(); }

// Prefers the live text view over the stored document source. When the two differ, the view's text
// is written back, so the run and the document agree.
QString ProgramRunFlow::currentEditorText()
{
    OrvantaMainWindowState& state = environment_.state;
    const QPlainTextEdit* view = state.editorHandle ? state.editorHandle->textView() : nullptr;
    const QString text = view ? view->toPlainText() : state.activeDocument().source;
    if (text != state.activeDocument().source) {
        environment_.actions.setActiveEditorSource(text);
    }
    return text;
}

void ProgramRunFlow::run(std::shared_ptr<BasicDebugSession> debugSession)
{
    OrvantaMainWindowState& state = environment_.state;
    // The editor workspace is selected even when a run is already going; the function then returns
    // without starting another run.
    state.set(state.selectedWorkspace, OrvantaWorkspace::editor, Field::selectedWorkspace);
    if (state.isRunning) {
        return;
    }
    const bool debugging = debugSession != nullptr;
    state.debugSession = debugSession;
    state.debugSnapshot.reset();
    if (!debugging) {
        // A normal run forgets the debugger's variable filter, while a debug run keeps it.
        state.debugVariableFilter.clear();
    }
    state.touch(Field::debug);

    const QString editorText = currentEditorText();
    // Whitespace-only text ends the run here. An attached debug session is finished at once, so it
    // does not wait for a thread that never starts.
    if (isBlank(editorText)) {
        state.set(state.output, QStringList{QStringLiteral("No BASIC source to execute. The editor is empty.")},
                  Field::output);
        state.set(state.statusMessage, QStringLiteral("Nothing to run · editor is empty"), Field::statusMessage);
        state.set(state.selectedPanel, debugging ? OrvantaPanel::debug : OrvantaPanel::output, Field::selectedPanel);
        if (debugSession) {
            debugSession->finish(false, false);
        }
        return;
    }

    // Each run gets a new cancellation, shared by the state, the request and the graphics window's
    // close callback below.
    auto cancellation = std::make_shared<BasicExecutionCancellation>();
    state.executionCancellation = cancellation;
    state.runtimeEventSession.reset();
    state.eventDispatchPaused = false;
    state.isRunning = true;
    state.touch(Field::run);
    state.set(state.selectedPanel, debugging ? OrvantaPanel::debug : OrvantaPanel::output, Field::selectedPanel);
    state.set(state.statusMessage,
              debugging ? QStringLiteral("Debugger paused before the first line…") : QStringLiteral("Running program…"),
              Field::statusMessage);
    state.set(state.output, QStringList{QStringLiteral("Running your program…")}, Field::output);

    environment_.textWindow.beginProgram();

    ProgramRunRequest request = describeProgram(editorText.toStdString());
    // Windows are chosen from the source together with its imported modules, before the thread
    // starts.
    placeProgramWindows(request.detectionText);

    // Limits are read again for each run and copied into both the state and the request.
    const RuntimeSettings::Limits limits = RuntimeSettings::readLimits();
    state.statementBudget = limits.statementBudget;
    state.dispatchTimeoutSeconds = limits.dispatchTimeoutSeconds;
    state.subroutineDepthLimit = limits.subroutineDepthLimit;
    request.statementBudget = limits.statementBudget;
    request.dispatchTimeoutSeconds = limits.dispatchTimeoutSeconds;
    request.subroutineDepthLimit = limits.subroutineDepthLimit;

    TextWindowSession* textWindow = &environment_.textWindow;
    // Closing the graphics window cancels this run and cancels a pending text-window read. The
    // callback captures this run's cancellation, not the state's current one.
    environment_.graphicsWindow.onWindowClose = [cancellation, textWindow] {
        cancellation->cancel();
        textWindow->cancelPendingInput();
    };

    request.cancellation = cancellation;
    request.debugSession = debugSession;
    startRuntimeThread(std::move(request));
}

ProgramRunRequest ProgramRunFlow::describeProgram(std::string editorText) const
{
    const EditorDocument& document = environment_.state.activeDocument();
    ProgramRunRequest request;
    request.editorText = std::move(editorText);
    // A saved document runs in its own folder, which is also its project folder. An unsaved
    // document runs in the process's current directory, with no project folder.
    if (document.fileURL) {
        const QFileInfo file(*document.fileURL);
        request.sourceName = file.fileName().toStdString();
        request.workingDirectory = file.absolutePath().toStdString();
        request.projectDirectory = request.workingDirectory;
    } else {
        request.sourceName = document.name.toStdString();
        request.workingDirectory = QDir::currentPath().toStdString();
    }
    // Modules that cannot be read are the interpreter's to report; here they only pick nothing.
    std::string modules;
    try {
        modules = BasicModuleLoader::importedSourceText(request.editorText, request.workingDirectory,
                                                        BasicModuleLoader::maximumImportedModules);
    } catch (...) {
        modules.clear();
    }
    // Example: modules "A" and editor text "B" give "A\n\nB"; with no modules the text starts with
    // the two newlines.
    request.detectionText = modules + "\n\n" + request.editorText;
    request.sourceLibraryDirectory = programSourceLibraryDirectory();
    for (const QString& argument : OrvantaCommandLine::processProgramArguments()) {
        request.arguments.push_back(argument.toStdString());
    }
    request.desktopSize = mainScreenSize();
    // The loader function is called for every run, so each request gets whatever it returns at
    // that moment.
    request.nativeLibraries = environment_.nativeLibraries();
    request.controllerState = environment_.graphicsWindow.sharedControllerState();
    return request;
}

void ProgramRunFlow::placeProgramWindows(const std::string& detectionText)
{
    OrvantaMainWindowState& state = environment_.state;
    state.programUsesTextWindow =
        BasicSourceLibraryLoader::referencesNamespace(detectionText, ProgramWindowNamespaces::textWindow());
    state.programUsesGraphicsWindow =
        BasicSourceLibraryLoader::referencesNamespace(detectionText, ProgramWindowNamespaces::graphicsWindow());
    // The dock setting is copied once per run, and secondWindowCheck reads this copy rather than
    // the setting.
    state.activeDockMode = state.dockProgramWindows;
    state.touch(Field::dock);
    if (state.programUsesGraphicsWindow) {
        // The graphics session is reset only for programs found to use it. In dock mode no
        // separate window is opened.
        environment_.graphicsWindow.beginProgram();
        if (!state.activeDockMode) {
            environment_.openWindow(QStringLiteral("graphics-window"));
        }
    }
    if (state.programUsesTextWindow && !state.activeDockMode) {
        environment_.openWindow(QStringLiteral("text-window"));
    }
}

void ProgramRunFlow::startRuntimeThread(ProgramRunRequest request)
{
    // Each start increments runNumber_. Posts from older runs carry a smaller number and are
    // ignored.
    const std::uint64_t number = ++runNumber_;
    // These are kept on the flow itself, because shutDown must reach the run when the window's
    // state may already be gone.
    currentCancellation_ = request.cancellation;
    currentDebugSession_ = request.debugSession;
    const std::shared_ptr<RunLink> link = link_;
    TextWindowSession* textWindow = &environment_.textWindow;
    GraphicsWindowSession* graphicsWindow = &environment_.graphicsWindow;
    // Input reads wait in the text window and receive this run's cancellation.
    request.inputProvider = [textWindow, cancellation = request.cancellation](const std::string& prompt) {
        return textWindow->read(prompt, cancellation);
    };
    request.textWindowHandler = [textWindow](const BasicTextWindowEvent& event) { textWindow->handle(event); };
    request.graphicsWindowHandler = [graphicsWindow](const BasicGraphicsEvent& event) {
        graphicsWindow->handle(event);
    };
    // Callbacks that touch the GUI state go through link->post, tagged with this run's number. The
    // text and graphics handlers above call their sessions directly from the runtime thread.
    request.eventErrorHandler = [link, number](const std::string& report) {
        link->post([number, message = QString::fromStdString(report)](ProgramRunFlow& flow) {
            flow.eventHandlerFailed(number, message);
        });
    };
    request.eventSessionHandler = [link, number](const std::shared_ptr<BasicRuntimeEventSession>& session) {
        link->post([number, session](ProgramRunFlow& flow) { flow.eventSessionReady(number, session); });
    };
    request.graphicsWindowUsedAtStart = environment_.state.programUsesGraphicsWindow;
    request.resetGraphicsWindow = [graphicsWindow] { graphicsWindow->beginProgram(); };
    request.windowCheck = [link, number](bool usesText, bool usesGraphics) {
        link->post([number, usesText, usesGraphics](ProgramRunFlow& flow) {
            flow.secondWindowCheck(number, usesText, usesGraphics);
        });
    };

    {
        std::lock_guard guard(link->lock);
        // The thread is counted before it starts, so shutDown cannot see zero while a thread is
        // about to run.
        ++link->runningThreads;
    }
    ++liveThreads;
    auto job = std::make_shared<ProgramRunRequest>(std::move(request));
    const auto body = [job, link, number]() mutable {
        auto outcome = std::make_shared<ProgramRunOutcome>(runProgramJob(*job));
        link->post([number, outcome, editorText = job->editorText](ProgramRunFlow& flow) {
            flow.complete(number, *outcome, editorText);
        });
        // The job is released before the count drops, so a waiting shutDown returns only after
        // this thread has let go of the run's objects.
        job.reset();
        std::lock_guard guard(link->lock);
        --link->runningThreads;
        --liveThreads;
        link->threadEnded.notify_all();
    };
    // When no thread can be created, both counts are undone and the run ends at once with an
    // error.
    if (!BasicDetachedThread::start(runtimeThreadLabel, BasicDetachedThread::largeStackSize, body)) {
        {
            std::lock_guard guard(link->lock);
            --link->runningThreads;
        }
        --liveThreads;
        failToStart();
    }
}

void ProgramRunFlow::failToStart()
{
    OrvantaMainWindowState& state = environment_.state;
    // Clears the same running state that complete() clears, and drops any input forwarding left
    // from an earlier run.
    environment_.graphicsWindow.onInputEvent = nullptr;
    state.runtimeEventSession.reset();
    state.eventDispatchPaused = false;
    state.isRunning = false;
    state.executionCancellation.reset();
    state.touch(Field::run);
    if (state.debugSession) {
        state.debugSession->finish(false, true);
    }
    state.set(state.statusMessage, QStringLiteral("Your program stopped with an error"), Field::statusMessage);
    state.set(state.output,
              QStringList{QStringLiteral("Your program couldn't start because the system could not create its thread. "
                                         "Close other programs and try again.")},
              Field::output);
}

// Handles windows found only while the program runs. Stale runs and ended runs are ignored, and a
// window already known is not opened twice.
void ProgramRunFlow::secondWindowCheck(std::uint64_t run, bool usesTextWindow, bool usesGraphicsWindow)
{
    OrvantaMainWindowState& state = environment_.state;
    if (run != runNumber_ || !state.isRunning) {
        return;
    }
    if (usesTextWindow && !state.programUsesTextWindow) {
        state.programUsesTextWindow = true;
        state.touch(Field::dock);
        if (!state.activeDockMode) {
            environment_.openWindow(QStringLiteral("text-window"));
        }
    }
    if (usesGraphicsWindow && !state.programUsesGraphicsWindow) {
        state.programUsesGraphicsWindow = true;
        state.touch(Field::dock);
        // The session was reset by the runtime thread, ahead of the program's first drawing.
        if (!state.activeDockMode) {
            environment_.openWindow(QStringLiteral("graphics-window"));
        }
    }
}

// A failed event handler pauses event dispatch until resumeProgramEvents succeeds. The message is
// appended to Output, which is brought to the front.
void ProgramRunFlow::eventHandlerFailed(std::uint64_t run, const QString& message)
{
    OrvantaMainWindowState& state = environment_.state;
    if (run != runNumber_ || !state.isRunning) {
        return;
    }
    state.output.append(QStringLiteral("A program action couldn't finish: ") + message);
    state.touch(Field::output);
    state.eventDispatchPaused = true;
    state.touch(Field::run);
    state.set(state.statusMessage, QStringLiteral("Events paused after handler failure"), Field::statusMessage);
    state.set(state.selectedPanel, OrvantaPanel::output, Field::selectedPanel);
}

void ProgramRunFlow::eventSessionReady(std::uint64_t run, std::shared_ptr<BasicRuntimeEventSession> session)
{
    OrvantaMainWindowState& state = environment_.state;
    // A stale run, an ended run or a null session is ignored.
    if (run != runNumber_ || !state.isRunning || !session) {
        return;
    }
    state.runtimeEventSession = session;
    state.touch(Field::run);
    // From here on, the graphics window's input goes straight to the runtime's event session.
    environment_.graphicsWindow.onInputEvent = [session](const BasicGraphicsInputEvent& event) {
        session->send(event);
    };
}

void ProgramRunFlow::complete(std::uint64_t run, const ProgramRunOutcome& outcome, const std::string& editorText)
{
    OrvantaMainWindowState& state = environment_.state;
    // Only the newest run completes; its result is accepted even if the window was told to stop.
    if (run != runNumber_) {
        return;
    }
    // Input forwarding stops before the session it points to is released.
    environment_.graphicsWindow.onInputEvent = nullptr;
    state.runtimeEventSession.reset();
    state.eventDispatchPaused = false;
    state.isRunning = false;
    state.executionCancellation.reset();
    state.touch(Field::run);

    const RunCompletionSummary summary = summarizeRun(outcome.result, editorText, outcome.warnings);
    state.set(state.statusMessage, QString::fromStdString(summary.status), Field::statusMessage);
    state.set(state.output, toQStringList(summary.lines), Field::output);
    // runCompleted is emitted only after the state and Output have been updated.
    emit runCompleted();
}

// Wakes every place in the shown code where the program can be waiting: the debugger, the
// cancellation, a pending text read and a message box. isRunning stays set until the thread's
// completion reaches complete().
void ProgramRunFlow::stopProgram()
{
    OrvantaMainWindowState& state = environment_.state;
    if (!state.isRunning) {
        return;
    }
    state.set(state.statusMessage, QStringLiteral("Stopping program…"), Field::statusMessage);
    if (state.debugSession) {
        state.debugSession->stop();
    }
    if (state.executionCancellation) {
        state.executionCancellation->cancel();
    }
    environment_.textWindow.cancelPendingInput();
    // A message box holds the program until it is dismissed.
    environment_.graphicsWindow.dismissProgramMessage();
}

void ProgramRunFlow::resumeProgramEvents()
{
    OrvantaMainWindowState& state = environment_.state;
    if (!state.isRunning || !state.eventDispatchPaused || !state.runtimeEventSession) {
        return;
    }
    state.runtimeEventSession->resumeAfterFailure();
    // If the runtime session is still paused after trying to resume, the state keeps showing
    // paused and nothing is added to Output.
    if (state.runtimeEventSession->isPausedAfterFailure()) {
        return;
    }
    state.eventDispatchPaused = false;
    state.touch(Field::run);
    state.set(state.statusMessage, QStringLiteral("Program resumed · event dispatch active"), Field::statusMessage);
    state.output.append(QStringLiteral("Program resumed."));
    state.touch(Field::output);
}

bool ProgramRunFlow::shutDown(std::chrono::milliseconds timeout)
{
    // With no running thread there is nothing to cancel or wait for.
    std::unique_lock lock(link_->lock);
    if (link_->runningThreads == 0) {
        return true;
    }
    // The lock is released while cancelling and taken again only to check the count.
    lock.unlock();
    // The window's state may already be gone (the window is closing): only the run's own objects.
    if (currentDebugSession_) {
        currentDebugSession_->stop();
    }
    if (currentCancellation_) {
        currentCancellation_->cancel();
    }
    environment_.textWindow.cancelPendingInput();
    environment_.graphicsWindow.dismissProgramMessage();
    // The program may be in a blocking hop to a session (a read ending, a message box): those
    // hops are served here while waiting; nothing else runs meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    lock.lock();
    // Loops until the threads end or the deadline passes. Each round delivers queued calls and
    // then waits at most 5 ms for a thread to end.
    while (link_->runningThreads > 0 && std::chrono::steady_clock::now() < deadline) {
        lock.unlock();
        // Only queued meta-calls for the two sessions and the application object are delivered.
        // This serves onGuiThread's blocking hops, which target the application, without running
        // the rest of the event loop.
        QCoreApplication::sendPostedEvents(&environment_.textWindow, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(&environment_.graphicsWindow, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        lock.lock();
        link_->threadEnded.wait_for(lock, std::chrono::milliseconds(5));
    }
    // False means a thread outlived the timeout and keeps running detached.
    return link_->runningThreads == 0;
}
