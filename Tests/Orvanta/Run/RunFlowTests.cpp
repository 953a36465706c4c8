// The run flow with real programs, the real interpreter and its runtime thread: completion texts,
// Stop, library warnings, window decisions, event handler failures, window closing, settings.
#include "Core/BasicDebugSession.hpp"
#include "Run/RunFlowTestSupport.hpp"
#include "Run/RunNativeLibraries.hpp"
#include "Shell/OrvantaCommandLine.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

using namespace RunTestSupport;

namespace {

// Blocks in TextWindow.Read, so the run stays alive until input is submitted, the read ends or the
// run is stopped; the tests use it as a program that is sure to be still running.
const QString readProgram = QStringLiteral("name = TextWindow.Read()\nTextWindow.WriteLine(\"after \" + name)\n");

// The handler divides by zero, so the error arises only when a MouseDown event is dispatched,
// after the main program has run its lines.
const QString failingHandlerProgram = QStringLiteral("GraphicsWindow.MouseDown = OnDown\n"
                                                     "Sub OnDown\n"
                                                     "  x = 1 % 0\n"
                                                     "EndSub\n");

// True once the text window session reports a pending read; uses waitFor's default timeout.
bool waitForReading(RunFlowWindow& run)
{
    return waitFor([&] { return run.textWindow.isWaitingForInput(); });
}

} // namespace

// Both cases run in one window, so the second also shows that a new run replaces the previous
// output instead of appending to it.
TEST(RunFlow, CompletionTextsFollowTheResult)
{
    struct Case {
        const char* program;
        QStringList lines;
        const char* status;
    };
    const Case cases[] = {
        {"x = 1\n", {"Your program finished successfully."}, "Program finished"},
        {"' only a comment\n\n' and another\n",
         {"Your program is empty. Add a line of code and press Run."},
         "Ready for your first line of code"},
    };
    RunFlowWindow run;
    for (const Case& entry : cases) {
        // runToEnd is false when the run has not ended within its 30000 millisecond wait.
        ASSERT_TRUE(run.runToEnd(entry.program)) << entry.program;
        EXPECT_EQ(run.state().output, entry.lines) << entry.program;
        EXPECT_EQ(run.state().statusMessage, entry.status) << entry.program;
        // A run that has ended leaves no cancellation token in the state.
        EXPECT_FALSE(run.state().executionCancellation);
    }
}

TEST(RunFlow, ARuntimeErrorShowsTheDiagnosticAndTheErrorStatus)
{
    RunFlowWindow run;
    ASSERT_TRUE(run.runToEnd("x = 1\nTextWindow.WriteLine(Missing.Member())\n"));
    const QStringList& output = run.state().output;
    ASSERT_EQ(output.size(), 2);
    EXPECT_EQ(output[0], "Your program couldn't finish. Check the code around the line mentioned below.");
    EXPECT_TRUE(output[1].startsWith("Error at Untitled.sb:2:")) << output[1].toStdString();
    EXPECT_EQ(run.state().statusMessage, "Your program stopped with an error");
    // An error selects the Output panel.
    EXPECT_EQ(run.state().selectedPanel, OrvantaPanel::output);
}

TEST(RunFlow, ABlankEditorStartsNoThread)
{
    RunFlowWindow run;
    // Plain assignment puts Help in front, so the later switch to Output is observable.
    run.state().selectedPanel = OrvantaPanel::help;
    run.setProgram("  \n\t\n  ");
    // Whitespace-only text is refused before any runtime thread starts, with its own message that
    // differs from the comment-only "empty program" text.
    run.flow->run();
    EXPECT_FALSE(run.state().isRunning);
    EXPECT_EQ(ProgramRunFlow::liveRuntimeThreads(), 0);
    EXPECT_EQ(run.state().output, QStringList{"No BASIC source to execute. The editor is empty."});
    EXPECT_EQ(run.state().statusMessage, "Nothing to run · editor is empty");
    EXPECT_EQ(run.state().selectedPanel, OrvantaPanel::output);
    EXPECT_FALSE(run.state().executionCancellation);
    EXPECT_TRUE(run.openedWindows.isEmpty());
    // Run stays visible because the flow never entered the running state.
    EXPECT_TRUE(run.controls->runButton()->isVisible());
}

TEST(RunFlow, DebugRunsUseTheDebugPanelAndStopReleasesAPausedProgram)
{
    RunFlowWindow run;
    run.setProgram("  \n");
    // A blank debug run selects the Debug panel instead of Output and still starts nothing.
    run.flow->run(std::make_shared<BasicDebugSession>());
    EXPECT_EQ(run.state().selectedPanel, OrvantaPanel::debug);
    EXPECT_FALSE(run.state().isRunning);

    // The filter is set before the run to check that starting a debug run keeps it.
    auto session = std::make_shared<BasicDebugSession>();
    run.state().debugVariableFilter = "count";
    run.setProgram("x = 1\nx = 2\n");
    run.flow->run(session);
    EXPECT_EQ(run.state().debugSession, session);
    EXPECT_EQ(run.state().debugVariableFilter, "count");
    EXPECT_EQ(run.state().statusMessage, "Debugger paused before the first line…");
    EXPECT_EQ(run.state().selectedPanel, OrvantaPanel::debug);
    // Waits until the debugger has paused before the first line and published a snapshot, so Stop
    // must release a paused program rather than wait for it to continue.
    ASSERT_TRUE(waitFor([&] { return session->isPaused() && session->snapshot().has_value(); }));
    run.flow->stopProgram();
    ASSERT_TRUE(run.waitUntilIdle());
    EXPECT_EQ(run.state().output, QStringList{"Your program was stopped."});
    // The session stays in the state after the stopped debug run; an ordinary run afterwards
    // clears both the session and the filter.
    EXPECT_EQ(run.state().debugSession, session); // kept after the run

    run.runToEnd("x = 1\n");
    EXPECT_FALSE(run.state().debugSession);
    EXPECT_EQ(run.state().debugVariableFilter, "");
}

TEST(RunFlow, StopDuringReadEndsTheRunAsStopped)
{
    RunFlowWindow run;
    run.setProgram(readProgram);
    run.flow->run();
    // Right after run() the state is already running with the placeholder output, and the text
    // window is requested because the program reads from TextWindow.
    EXPECT_TRUE(run.state().isRunning);
    EXPECT_EQ(run.state().output, QStringList{"Running your program…"});
    EXPECT_EQ(run.state().statusMessage, "Running program…");
    EXPECT_FALSE(run.controls->runButton()->isVisible());
    EXPECT_TRUE(run.controls->stopButton()->isVisible());
    EXPECT_FALSE(run.controls->debugButtonSlot()->isEnabled());
    EXPECT_EQ(run.openedWindows, QStringList{"text-window"});
    // Ensures the program is blocked in Read before the later steps.
    ASSERT_TRUE(waitForReading(run));

    // Run again while running: only the workspace is selected.
    run.state().selectedWorkspace = OrvantaWorkspace::libraryBuilder;
    run.flow->run();
    EXPECT_EQ(run.state().selectedWorkspace, OrvantaWorkspace::editor);
    EXPECT_EQ(run.state().output, QStringList{"Running your program…"});

    run.controls->stopButton()->click();
    EXPECT_EQ(run.state().statusMessage, "Stopping program…");
    // Calling stopProgram again while stopping leaves the status as it was.
    run.flow->stopProgram(); // a second press repeats the same steps
    EXPECT_EQ(run.state().statusMessage, "Stopping program…");
    ASSERT_TRUE(run.waitUntilIdle());
    EXPECT_EQ(run.state().output, QStringList{"Your program was stopped."});
    EXPECT_EQ(run.state().statusMessage, "Program stopped");
    EXPECT_TRUE(run.controls->runButton()->isVisible());
    EXPECT_FALSE(run.controls->stopButton()->isVisible());
    EXPECT_TRUE(run.controls->debugButtonSlot()->isEnabled());
    // The runtime thread may end after the state turns idle, so its count is polled.
    EXPECT_TRUE(waitFor([] { return ProgramRunFlow::liveRuntimeThreads() == 0; }));
}

TEST(RunFlow, StopClosesAProgramMessageBox)
{
    RunFlowWindow run;
    run.setProgram("GraphicsWindow.ShowMessage(\"Hello\", \"Greeting\")\nTextWindow.WriteLine(1)\n");
    bool sawMessage = false;
    // Polls every 20 ms for the program's modal message box and presses Stop once it is seen; the
    // stop must close that box, leaving no modal widget.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            sawMessage = true;
            poll.stop();
            run.controls->stopButton()->click();
        }
    });
    poll.start();
    // The poll starts before run() so the box is caught however soon it opens.
    run.flow->run();
    ASSERT_TRUE(run.waitUntilIdle());
    EXPECT_TRUE(sawMessage);
    EXPECT_EQ(run.state().output, QStringList{"Your program was stopped."});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(RunFlow, ShortcutsActOnlyWhileTheirButtonIsShown)
{
    RunFlowWindow run;
    run.setProgram(readProgram);
    run.window->activateWindow();
    // Keys are sent to the active QWindow handle, so the shortcuts are dispatched like desktop key
    // presses rather than delivered straight to a widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(run.window.get()));
    // Through the window system, as a key press from the desktop comes.
    QWindow* window = run.window->windowHandle();
    const auto press = [window](Qt::Key key) {
        QTest::keyClick(window, key, Qt::ControlModifier);
        QTest::qWait(50);
    };

    // Ctrl+Escape while idle must not change the status from Ready.
    press(Qt::Key_Escape); // idle: Stop is hidden
    EXPECT_EQ(run.state().statusMessage, "Ready");
    press(Qt::Key_R);
    ASSERT_TRUE(waitFor([&] { return run.state().isRunning; }, 5000));
    ASSERT_TRUE(waitForReading(run));
    // Keeps the running program's cancellation token; the second Ctrl+R must neither replace it
    // nor cancel it.
    const auto cancellation = run.state().executionCancellation;
    run.state().set(run.state().selectedWorkspace, OrvantaWorkspace::editor, OrvantaStateField::selectedWorkspace);
    press(Qt::Key_R); // running: Run is hidden
    EXPECT_EQ(run.state().executionCancellation, cancellation);
    EXPECT_FALSE(cancellation->isCancelled());
    EXPECT_EQ(run.state().output, QStringList{"Running your program…"});
    press(Qt::Key_Escape);
    ASSERT_TRUE(run.waitUntilIdle());
    EXPECT_EQ(run.state().statusMessage, "Program stopped");
}

TEST(RunFlow, AMissingSourceLibraryEntryAddsWarningsWhileTheRunGoesOn)
{
    SourceLibraryFolder libraries;
    // withEntry false writes the manifest but no Sources/Library.sb.
    libraries.package("Broken.sblib", "Broken", "", false);
    RunFlowWindow run;
    // Broken.Call() sits in a branch that never runs, so the program finishes, yet the failed
    // library still adds a six-line warning block.
    ASSERT_TRUE(run.runToEnd("x = 1\nIf x = 2 Then\n  Broken.Call()\nEndIf\n"));
    const QStringList& output = run.state().output;
    ASSERT_EQ(output.size(), 6) << output.join("|").toStdString();
    EXPECT_EQ(output[0], "Your program finished successfully.");
    EXPECT_EQ(output[1], "");
    EXPECT_EQ(output[2],
              "Library warnings: some features may be unavailable because a referenced library could not be loaded.");
    EXPECT_EQ(output[3], "Library details:");
    EXPECT_EQ(output[4], "Source libraries:");
    // Only the prefix is checked; the detail text after the folder name is left open.
    EXPECT_TRUE(output[5].startsWith(QStringLiteral("  \u2022 Broken.sblib: "))) << output[5].toStdString();
    EXPECT_EQ(run.state().statusMessage, "Program finished with library warnings");
}

namespace {
// Replaces the shared loader: it records the program text it is given and reports two failures and
// no providers.
class FakeNativeLibraries : public RunNativeLibraryLoader {
public:
    RunNativeLibraries load(std::string_view programText) override
    {
        seenProgram = std::string(programText);
        RunNativeLibraries result;
        result.failures = {"Weather: The library could not be loaded.", "Robots: The library is not signed."};
        return result;
    }
    std::string seenProgram;
};
} // namespace

TEST(RunFlow, NativeLibraryFailuresFormTheirOwnGroup)
{
    auto loader = std::make_shared<FakeNativeLibraries>();
    // setShared changes the loader for the whole process, so it is reset right after the run,
    // before any assertion could return early.
    RunNativeLibraryLoader::setShared(loader);
    RunFlowWindow run;
    const bool ended = run.runToEnd("Weather.Today()\n");
    RunNativeLibraryLoader::setShared(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(loader->seenProgram, "Weather.Today()\n");
    const QStringList& output = run.state().output;
    // Weather has no provider, so the run ends in an error, with its diagnostic lines between the
    // headline and the six warning lines at the end.
    ASSERT_GE(output.size(), 7);
    EXPECT_EQ(output[0], "Your program couldn't finish. Check the code around the line mentioned below.");
    // The native failures keep the order the loader returned them in.
    EXPECT_EQ(
        output.mid(output.size() - 6),
        (QStringList{
            "", "Library warnings: some features may be unavailable because a referenced library could not be loaded.",
            "Library details:", "Native libraries:", "  \u2022 Weather: The library could not be loaded.",
            "  \u2022 Robots: The library is not signed."}));
    // An error keeps its own status even with warnings.
    EXPECT_EQ(run.state().statusMessage, "Your program stopped with an error");
}

TEST(RunFlow, TheLoaderOfTheApplicationLoadsNothing)
{
    // The application's default loader returns no providers and no failures of either kind, even
    // for a program naming Weather.
    const RunNativeLibraries loaded = RunNativeLibraryLoader::shared()->load("System.Beep()\nWeather.Today()\n");
    EXPECT_TRUE(loaded.systemProviders.empty() && loaded.otherProviders.empty());
    EXPECT_TRUE(loaded.failures.empty() && loaded.orvantaFailures.empty());
}

TEST(RunFlow, WindowsFollowNamespacesUsedInCode)
{
    struct Case {
        const char* program;
        QStringList windows;
    };
    // Names inside a string, a comment line or a trailing comment open nothing; Turtle and Shapes
    // are expected to open the graphics window and TextWindowPlus the text window; the last case
    // expects graphics before text whatever the source order.
    const Case cases[] = {
        {"s = \"Shapes.AddRectangle(1, 1)\"\n' Shapes.AddEllipse(2, 2)\nx = 1 ' GraphicsWindow.Show()\n", {}},
        {"Turtle.Move(10)\n", {"graphics-window"}},
        {"TextWindowPlus.Clear()\nx = 1\n", {"text-window"}},
        {"TextWindow.WriteLine(1)\nShapes.AddEllipse(5, 5)\n", {"graphics-window", "text-window"}},
    };
    // A fresh window for each case, so openedWindows starts empty.
    for (const Case& entry : cases) {
        RunFlowWindow run;
        ASSERT_TRUE(run.runToEnd(entry.program)) << entry.program;
        EXPECT_EQ(run.openedWindows, entry.windows) << entry.program;
        EXPECT_EQ(run.state().programUsesGraphicsWindow, entry.windows.contains("graphics-window")) << entry.program;
        EXPECT_EQ(run.state().programUsesTextWindow, entry.windows.contains("text-window")) << entry.program;
    }
}

TEST(RunFlow, ASavedProgramRunsInItsFolderWithItsModulesArgumentsAndScreen)
{
    QTemporaryDir folder;
    writeBytes(folder.filePath("Helper.sb"), "TextWindow.WriteLine(\"helper\")\n");
    // Cyclic.sb imports itself; it is used at the end to check that such an import ends in an
    // error instead of hanging.
    writeBytes(folder.filePath("Cyclic.sb"), "Import Cyclic\n");
    writeBytes(folder.filePath("Main.sb"),
               "Import Helper\n"
               "TextWindow.WriteLine(Program.ArgumentCount + \":\" + Program.GetArgument(2))\n"
               "TextWindow.WriteLine(Desktop.Width + \"x\" + Desktop.Height)\n"
               "TextWindow.WriteLine(Program.Directory)\n");
    // Program arguments are process-wide, so they are cleared again once the run has ended.
    OrvantaCommandLine::setProcessProgramArguments({"first", "second"});
    RunFlowWindow run;
    // Opening the file from disk gives the run a folder, so Import Helper resolves next to Main.sb
    // and Program.Directory reports that folder.
    run.window->actions().openBasicFile(folder.filePath("Main.sb"));
    run.flow->run();
    // The module's use of TextWindow counts at the start already.
    EXPECT_TRUE(run.state().programUsesTextWindow);
    ASSERT_TRUE(run.waitUntilIdle());
    OrvantaCommandLine::setProcessProgramArguments({});
    EXPECT_EQ(run.state().output, QStringList{"Your program finished successfully."});
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Text window output can arrive after the state turns idle, so the test waits for the folder
    // path, the last expected line.
    ASSERT_TRUE(waitFor([&] { return run.textWindow.output().contains(folder.path()); }))
        << run.textWindow.output().toStdString();
    // Expected lines: "helper" from the import, the argument count 2 with the second argument, the
    // primary screen size as width x height (such as 1920x1080), then the folder path.
    EXPECT_EQ(
        run.textWindow.output().split('\n').mid(0, 4),
        (QStringList{"helper", "2:second", QString("%1x%2").arg(screen.width()).arg(screen.height()), folder.path()}));

    // An import that cannot be expanded is the interpreter's error; nothing hangs.
    run.window->actions().openBasicFile(folder.filePath("Cyclic.sb"));
    // runToEnd replaces the opened file's text; a cyclic and a missing import must end as an
    // interpreter error.
    ASSERT_TRUE(run.runToEnd("Import Cyclic\nImport Missing\nx = 1\n"));
    EXPECT_EQ(run.state().statusMessage, "Your program stopped with an error");
}

TEST(RunFlow, ASourceLibraryUsingGraphicsWindowOpensItAfterLoading)
{
    SourceLibraryFolder libraries;
    libraries.package("Painter.sblib", "Painter",
                      "Sub Painter_Fill()\n  GraphicsWindow.FillEllipse(1, 1, 20, 20)\nEndSub\n");
    RunFlowWindow run;
    run.setProgram("Import \"Painter\"\nPainter_Fill()\n");
    run.flow->run();
    // The library's use of GraphicsWindow is not in the editor text, so nothing is opened at the
    // start; the window opens only after the library has been loaded.
    EXPECT_FALSE(run.state().programUsesGraphicsWindow); // not decided from the editor text
    EXPECT_TRUE(run.openedWindows.isEmpty());
    ASSERT_TRUE(run.waitUntilIdle());
    EXPECT_EQ(run.openedWindows, QStringList{"graphics-window"});
    EXPECT_TRUE(run.state().programUsesGraphicsWindow);
    EXPECT_EQ(run.state().output, QStringList{"Your program finished successfully."});
    // Drawing commands may arrive after the run ends, so they are polled.
    EXPECT_TRUE(waitFor(
        [&] { return run.graphicsWindow.drawingCommands() && !run.graphicsWindow.drawingCommands()->empty(); }));
}

TEST(RunFlow, ADockedRunStacksTheTextWindowAboveTheGraphicsWindow)
{
    RunFlowWindow run;
    // A fixed window size makes the 250-pixel text view and the stacking below it predictable.
    run.window->resize(1240, 800);
    run.state().set(run.state().dockProgramWindows, true, OrvantaStateField::dock);
    ASSERT_TRUE(run.runToEnd("TextWindow.WriteLine(\"docked\")\nShapes.AddEllipse(20, 20)\n"));
    EXPECT_TRUE(run.openedWindows.isEmpty());
    auto* dock = run.window->findChild<ProgramWindowsDock*>();
    ASSERT_NE(dock, nullptr);
    // Handles pending events so the dock's layout is applied before its geometry is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(dock->textWindowView()->isVisible());
    EXPECT_TRUE(dock->graphicsWindowView()->isVisible());
    EXPECT_EQ(dock->textWindowView()->height(), 250);
    // The text view's bottom edge lies above the graphics view's top edge.
    EXPECT_LT(dock->textWindowView()->geometry().bottom(), dock->graphicsWindowView()->geometry().top());
    ASSERT_TRUE(waitFor([&] { return run.textWindow.output().contains("docked"); }));
    QDir().mkpath(ORV_SCREENSHOT_DIR);
    run.window->grab().save(ORV_SCREENSHOT_DIR "/run-flow-docked.png");

    // The choice changes only the next run; the pane stays until then.
    run.state().set(run.state().dockProgramWindows, false, OrvantaStateField::dock);
    EXPECT_TRUE(dock->isVisible());
    ASSERT_TRUE(run.runToEnd("TextWindow.WriteLine(\"separate\")\n"));
    EXPECT_FALSE(dock->isVisible());
    EXPECT_EQ(run.openedWindows, QStringList{"text-window"});
}

TEST(RunFlow, AFailingHandlerPausesEventsUntilResumed)
{
    RunFlowWindow run;
    run.setProgram(failingHandlerProgram);
    run.flow->run();
    ASSERT_TRUE(waitFor([&] { return run.state().runtimeEventSession != nullptr; }));
    // The graphics session's input callback exists only while a program with handlers runs;
    // calling it directly stands for a left mouse press at 3,3.
    ASSERT_TRUE(run.graphicsWindow.onInputEvent);
    run.graphicsWindow.onInputEvent(BasicGraphicsInputEvent::mouseDown(3, 3, "left"));
    ASSERT_TRUE(waitFor([&] { return run.state().eventDispatchPaused; }));
    const QStringList& output = run.state().output;
    ASSERT_EQ(output.size(), 2);
    // The handler failure is added as a second output line after the running placeholder.
    EXPECT_TRUE(output[1].startsWith("A program action couldn't finish: Error in GraphicsWindow event handler:\n"))
        << output[1].toStdString();
    EXPECT_EQ(run.state().statusMessage, "Events paused after handler failure");
    EXPECT_TRUE(run.controls->resumeButton()->isVisible());
    EXPECT_TRUE(run.controls->stopButton()->isVisible());
    EXPECT_FALSE(run.controls->runButton()->isVisible());

    // Resuming clears the pause flag, appends "Program resumed." and hides Resume while Stop stays
    // shown.
    run.controls->resumeButton()->click();
    EXPECT_FALSE(run.state().eventDispatchPaused);
    EXPECT_EQ(run.state().output.last(), "Program resumed.");
    EXPECT_EQ(run.state().statusMessage, "Program resumed · event dispatch active");
    EXPECT_FALSE(run.controls->resumeButton()->isVisible());
    EXPECT_TRUE(run.controls->stopButton()->isVisible());

    run.controls->stopButton()->click();
    ASSERT_TRUE(run.waitUntilIdle());
    EXPECT_EQ(run.state().output, QStringList{"Your program was stopped."});
    // Stopping removes the input callback and the event session, so no further events reach the
    // ended program.
    EXPECT_FALSE(run.graphicsWindow.onInputEvent);
    EXPECT_FALSE(run.state().runtimeEventSession);
}

TEST(RunFlow, ClosingTheSeparateGraphicsWindowStopsAProgramWithHandlers)
{
    // true makes the harness open real separate windows, so closing one goes through that window's
    // own close handling.
    RunFlowWindow run(true);
    run.setProgram("GraphicsWindow.MouseDown = OnDown\nSub OnDown\nEndSub\n");
    run.flow->run();
    ASSERT_TRUE(waitFor([&] { return run.state().runtimeEventSession != nullptr; }));
    ASSERT_TRUE(run.graphicsWindowWindow);
    // With a registered handler the program is still running after its last line; closing the
    // graphics window must stop it.
    run.graphicsWindowWindow->close();
    ASSERT_TRUE(run.waitUntilIdle());
    EXPECT_EQ(run.state().output, QStringList{"Your program was stopped."});
    EXPECT_EQ(run.state().statusMessage, "Program stopped");
}

TEST(RunFlow, ClosingTheSeparateTextWindowDuringReadOnlyEndsTheRead)
{
    RunFlowWindow run(true);
    run.setProgram(readProgram);
    run.flow->run();
    ASSERT_TRUE(waitForReading(run));
    ASSERT_TRUE(run.textWindowWindow);
    // Closing the text window during Read ends only the read: the program goes on to its WriteLine
    // and finishes normally.
    run.textWindowWindow->close();
    ASSERT_TRUE(run.waitUntilIdle());
    EXPECT_EQ(run.state().output, QStringList{"Your program finished successfully."});
    EXPECT_TRUE(waitFor([&] { return run.textWindow.output().contains("after "); }))
        << run.textWindow.output().toStdString();
}

TEST(RunFlow, ALimitChangedDuringARunLeavesThatRunAlone)
{
    RuntimeSettingsScope settings;
    // The program blocks in Read before a 400000-iteration loop, which leaves time to lower the
    // budget to 250000 while the first run is under way.
    const QString program = QStringLiteral("x = TextWindow.Read()\nFor i = 1 To 400000\n  y = i\nEndFor\n");
    RunFlowWindow run;
    run.setProgram(program);
    run.flow->run();
    ASSERT_TRUE(waitForReading(run));
    RuntimeSettings::writeStatementBudget(250000);
    run.textWindow.setInputDraft("go");
    run.textWindow.submitInput();
    ASSERT_TRUE(run.waitUntilIdle());
    // The first run keeps the budget it started with, so all of its iterations finish.
    EXPECT_EQ(run.state().output, QStringList{"Your program finished successfully."});

    // The next run reads the new limit.
    run.flow->run();
    ASSERT_TRUE(waitForReading(run));
    run.textWindow.setInputDraft("go");
    run.textWindow.submitInput();
    ASSERT_TRUE(run.waitUntilIdle());
    // The second run reads 250000 into the state, and its 400000-iteration loop exceeds it, so it
    // ends with an error.
    EXPECT_EQ(run.state().statementBudget, 250000);
    EXPECT_EQ(run.state().statusMessage, "Your program stopped with an error");
}

TEST(RunFlow, SettingsHoldingTextOrNonsenseStillRun)
{
    RuntimeSettingsScope settings;
    BasicSettingsStore::write(RuntimeSettings::statementBudgetKey, "many");
    BasicSettingsStore::write(RuntimeSettings::dispatchTimeoutSecondsKey, -5);
    // A text value, a negative timeout and 1e300 must not stop a run; with the budget stored as
    // text, the state ends up at 2500000.
    BasicSettingsStore::write(RuntimeSettings::subroutineDepthLimitKey, 1e300);
    RunFlowWindow run;
    ASSERT_TRUE(run.runToEnd("x = 1\n"));
    EXPECT_EQ(run.state().output, QStringList{"Your program finished successfully."});
    EXPECT_EQ(run.state().statementBudget, 2500000);
}

TEST(RunFlow, TheGuiThreadNeverWaitsOnABusyProgram)
{
    RuntimeSettingsScope settings;
    // A budget of 100000000 and a 10-second dispatch timeout keep the program from ending on its
    // own while the gaps are measured.
    RuntimeSettings::writeStatementBudget(100000000);
    RuntimeSettings::writeDispatchTimeoutSeconds(10);
    RunFlowWindow run;
    // Each statement copies a long text, so the run stays busy for seconds however fast the
    // interpreter gets.
    run.setProgram("s = \"abcdefghij\"\nFor i = 1 To 14\n  s = s + s\nEndFor\n"
                   "While 1 = 1\n  n = Text.GetLength(s + s)\nEndWhile\n");
    run.flow->run();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Records the longest interval between ticks of the 10 ms timer; a blocked GUI thread
        // shows up as one long gap.
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    timer.start();
    // Watches for about three seconds, or until the run ends early, which the next check counts as
    // a failure.
    waitFor([&] { return clock.elapsed() > 3000 || !run.state().isRunning; }, 5000);
    EXPECT_TRUE(run.state().isRunning);
    // A GUI thread that waited on the program would stall for seconds; a loaded machine may
    // deschedule it for a few tens of milliseconds.
    EXPECT_LT(longestGap, 500);
    run.flow->stopProgram();
    ASSERT_TRUE(run.waitUntilIdle());
    EXPECT_EQ(run.state().output, QStringList{"Your program was stopped."});
}

TEST(RunFlow, ClosingTheWindowDuringARunEndsItWithinASecond)
{
    auto run = std::make_unique<RunFlowWindow>();
    run->setProgram(readProgram);
    run->flow->run();
    ASSERT_TRUE(waitForReading(*run));
    QElapsedTimer clock;
    clock.start();
    // Destroying the main window while the program waits in Read must end the run and its thread
    // within 1000 ms; the harness destructor skips its own stop because window is already null.
    run->window.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(ProgramRunFlow::liveRuntimeThreads(), 0);
}
