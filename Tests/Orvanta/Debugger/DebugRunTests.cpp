// Real debug runs: the main window, its editor and the interpreter on its runtime thread, driven
// with keys and clicks: pausing, stepping, breakpoints, the panel's states and what it shows.
#include "Debugger/DebugBreakpoints.hpp"
#include "DebuggerTestSupport.hpp"

#include <QPlainTextEdit>

using RunTestSupport::waitFor;

namespace {

const QString stepsProgram = QStringLiteral("x = 1\ny = 2\nz = 3");

// Line 11 runs inside Inner, called from Outer, called from the For loop.
const QString subsProgram = QStringLiteral("total = 0\n"
                                           "For i = 1 To 3\n"
                                           "  Outer(i)\n"
                                           "EndFor\n"
                                           "done = 1\n"
                                           "Sub Outer(n)\n"
                                           "  Inner(n)\n"
                                           "  total = total + n\n"
                                           "EndSub\n"
                                           "Sub Inner(k)\n"
                                           "  total = total + 10\n"
                                           "EndSub\n");

// Collects the texts of the control buttons whose own hidden flag is clear, so a test can compare
// the visible set as one list.
QStringList visibleControls(DebuggerPanel& panel)
{
    QStringList titles;
    // This order fixes the order of every expected list, for example Continue before Step Into and
    // Pause before Stop.
    for (QPushButton* button : {panel.debugAgainButton(), panel.continueButton(), panel.stepIntoButton(),
                                panel.stepOverButton(), panel.stepOutButton(), panel.pauseButton(), panel.stopButton()})
        if (!button->isHidden()) titles.append(button->text());
    return titles;
}

} // namespace

TEST(DebugRuns, StepsThroughAProgramAndKeepsTheLastPauseAfterTheEnd)
{
    DebugWindow run;
    run.open(QStringLiteral("Steps.sb"), stepsProgram);
    // Before any debug run the panel shows its Introduction body.
    EXPECT_EQ(run.panel->body(), DebuggerPanel::Body::introduction);
    EXPECT_EQ(run.debugButton->toolTip(), QStringLiteral("Open the beginner-friendly debugger (Ctrl+Shift+D)"));
    // pressDebugShortcut returns once a new session exists, which can be before the first pause.
    // The title gets a separate wait for that reason.
    run.pressDebugShortcut();
    EXPECT_EQ(run.state().selectedPanel, OrvantaPanel::debug);
    EXPECT_EQ(run.status(), QStringLiteral("Debugger paused before the first line…"));
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 1")));
    EXPECT_EQ(run.panel->stepCount()->text(), QStringLiteral("0 steps"));
    EXPECT_EQ(run.panel->statusSource()->text(), QStringLiteral("Steps.sb"));
    EXPECT_FALSE(run.sections().nextLineHint()->isHidden());
    EXPECT_EQ(visibleControls(*run.panel), (QStringList{"Continue", "Step Into", "Step Over", "Step Out", "Stop"}));
    // With no Sub on the call stack, Step Out is shown but disabled.
    EXPECT_FALSE(run.panel->stepOutButton()->isEnabled()) << "Step Out at the main level";
    // The Debug button stays disabled while a session runs and is enabled again after the end, as
    // the last check shows.
    EXPECT_FALSE(run.debugButton->isEnabled());

    run.click(run.panel->stepIntoButton());
    // The streamed values help tell a session that has paused apart from a panel that has not
    // caught up. They are the session's own pause flag and line, the window state's snapshot line,
    // and isRunning.
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 2")))
        << run.panel->statusTitle()->text().toStdString() << " session paused " << run.state().debugSession->isPaused()
        << " line " << run.state().debugSession->snapshot()->location.line << " state line "
        << run.state().debugSnapshot->location.line << " running " << run.state().isRunning;
    run.click(run.panel->stepIntoButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 3")));
    EXPECT_EQ(run.panel->stepCount()->text(), QStringLiteral("2 steps"));
    EXPECT_EQ(run.sections().locationLabel()->text(), QStringLiteral("Steps.sb:3"));
    EXPECT_EQ(run.sections().previewLabel()->text(), QStringLiteral("z = 3"));
    EXPECT_EQ(run.state().cursorLine, 3);
    EXPECT_EQ(run.state().editorHandle->textView()->textCursor().blockNumber(), 2);
    EXPECT_EQ(run.sections().variableCountLabel()->text(), QStringLiteral("2"));

    // Ctrl+Shift+D while the program runs does nothing.
    const auto session = run.state().debugSession;
    // typeDebugShortcut does not wait for a session. A fixed 200 ms wait gives a stray shortcut
    // time to act before the session pointer is compared.
    run.typeDebugShortcut();
    QTest::qWait(200);
    EXPECT_EQ(run.state().debugSession, session);
    EXPECT_EQ(run.panel->statusTitle()->text(), QStringLiteral("Paused at line 3"));

    run.click(run.panel->continueButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Program finished")));
    ASSERT_TRUE(run.waitUntilEnded());
    EXPECT_EQ(visibleControls(*run.panel), QStringList{"Debug Again"});
    EXPECT_EQ(run.panel->statusColour(), OrvantaPalette::green);
    EXPECT_EQ(run.sections().locationLabel()->text(), QStringLiteral("Steps.sb:3"));
    EXPECT_TRUE(run.sections().nextLineHint()->isHidden());
    // Snapshot values are stored as text, keyed by the variable's name.
    EXPECT_EQ(run.state().debugSnapshot->variables.at("x"), "1");
    EXPECT_EQ(run.state().debugSnapshot->variables.at("y"), "2");
    EXPECT_TRUE(run.debugButton->isEnabled());
}

TEST(DebugRuns, StepsIntoOutOfAndOverSubsCalledInALoop)
{
    DebugWindow run;
    run.open(QStringLiteral("Subs.sb"), subsProgram);
    DebugBreakpoints::toggle(run.state(), 11);
    run.click(run.debugButton);
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 1")));
    run.click(run.panel->continueButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 11")));
    // Rows are numbered from the outermost Sub. The main level has no row of its own.
    EXPECT_EQ(run.sections().callStackRows(), (QStringList{"1 Outer", "2 Inner"}));
    EXPECT_TRUE(run.sections().mainLevelLabel()->isHidden());
    EXPECT_FALSE(run.sections().loopSection()->isHidden());
    EXPECT_EQ(run.sections().loopLabel()->text(), QStringLiteral("For loop · iteration 1"));
    EXPECT_TRUE(run.panel->stepOutButton()->isEnabled());
    EXPECT_EQ(run.state().cursorLine, 11);

    // The second time round the loop.
    const std::int64_t firstPause = run.state().debugSnapshot->executedStatements;
    run.click(run.panel->continueButton());
    ASSERT_TRUE(waitFor([&] {
        return run.state().debugSnapshot->isPaused && run.state().debugSnapshot->executedStatements > firstPause;
    }));
    EXPECT_EQ(run.panel->statusTitle()->text(), QStringLiteral("Paused at line 11"));
    EXPECT_EQ(run.sections().loopLabel()->text(), QStringLiteral("For loop · iteration 2"));

    // Step Out returns to the caller, Outer, after its call of Inner.
    run.click(run.panel->stepOutButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 8")));
    EXPECT_EQ(run.sections().callStackRows(), QStringList{"1 Outer"});
    run.click(run.panel->stepOutButton());
    // A second Step Out leaves Outer for the main level, where the call stack is empty. The line
    // it pauses on is not asserted.
    ASSERT_TRUE(
        waitFor([&] { return run.state().debugSnapshot->isPaused && run.state().debugSnapshot->callStack.empty(); }));
    EXPECT_FALSE(run.sections().mainLevelLabel()->isHidden());
    EXPECT_FALSE(run.panel->stepOutButton()->isEnabled());

    // Step Over a call stops on the next line at this level, unless a breakpoint comes first.
    DebugBreakpoints::toggle(run.state(), 11);
    // Steps one statement at a time until paused on the Outer(i) call. Each wait needs the count
    // to rise, so an older paused snapshot is not taken for the new one.
    while (run.state().debugSnapshot->location.line != 3) {
        const std::int64_t steps = run.state().debugSnapshot->executedStatements;
        run.click(run.panel->stepIntoButton());
        ASSERT_TRUE(waitFor([&] {
            return run.state().debugSnapshot->isPaused && run.state().debugSnapshot->executedStatements > steps;
        }));
    }
    run.click(run.panel->stepOverButton());
    ASSERT_TRUE(
        waitFor([&] { return run.state().debugSnapshot->isPaused && run.state().debugSnapshot->location.line != 3; }));
    EXPECT_TRUE(run.state().debugSnapshot->callStack.empty());
    EXPECT_NE(run.state().debugSnapshot->location.line, 11);
    // Stop cuts off the loop passes that remain.
    run.click(run.panel->stopButton());
    ASSERT_TRUE(run.waitUntilEnded());
}

TEST(DebugRuns, BreakpointsSetOrRemovedWhilePausedApplyToTheRunningProgram)
{
    DebugWindow run;
    run.open(QStringLiteral("Lines.sb"), QStringLiteral("a = 1\nb = 2\nc = 3\nd = 4\ne = 5\nf = 6\n"));
    run.pressDebugShortcut();
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 1")));
    DebugBreakpoints::toggle(run.state(), 5);
    DebugBreakpoints::toggle(run.state(), 3);
    DebugBreakpoints::toggle(run.state(), 3); // removed again: no longer stops
    DebugBreakpoints::toggle(run.state(), 99); // past the end: never reached, harmless
    run.click(run.panel->continueButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 5")));
    EXPECT_EQ(run.panel->stepCount()->text(), QStringLiteral("4 steps"));
    run.click(run.panel->continueButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Program finished")));
    ASSERT_TRUE(run.waitUntilEnded());
    // A breakpoint toggled after the run reaches the finished session without harm.
    DebugBreakpoints::toggle(run.state(), 2);
    // The status text shows that the toggle was still recorded as an added breakpoint.
    EXPECT_EQ(run.status(), QStringLiteral("Breakpoint added at line 2"));
}

TEST(DebugRuns, APauseInAnImportedModuleLeavesTheEditorAlone)
{
    DebugWindow run;
    // The module is written into the same private folder as Main.sb.
    writeBytes(run.folder.filePath(QStringLiteral("Tools.sb")),
               QByteArray("Export Sub Helper\n  inside = 1\n  inside = 2\nEndSub\n"));
    run.open(QStringLiteral("Main.sb"), QStringLiteral("Import Tools\nfirst = 1\nTools.Helper()\nlast = 1\n"));
    run.pressDebugShortcut();
    // This waits on the snapshot rather than a title, because the first paused line is not
    // asserted here.
    ASSERT_TRUE(waitFor([&] { return run.state().debugSnapshot && run.state().debugSnapshot->isPaused; }));
    // Into the module's Sub.
    while (run.state().debugSnapshot->callStack.empty()) {
        const std::int64_t steps = run.state().debugSnapshot->executedStatements;
        run.click(run.panel->stepIntoButton());
        ASSERT_TRUE(waitFor([&] {
            return !run.state().isRunning ||
                (run.state().debugSnapshot->isPaused && run.state().debugSnapshot->executedStatements > steps);
        }));
        ASSERT_TRUE(run.state().isRunning)
            << "the program never entered the module's Sub: " << run.state().output.join(u'|').toStdString();
    }
    // Copied by value, because the state's snapshot changes on the next pause and its count is
    // compared against this one.
    const BasicDebugSnapshot paused = *run.state().debugSnapshot;
    ASSERT_NE(paused.location.sourceName, "Main.sb");
    run.state().editorHandle->revealLine(1);
    ASSERT_TRUE(waitFor([&] { return run.state().cursorLine == 1; }));
    run.click(run.panel->stepIntoButton());
    ASSERT_TRUE(waitFor([&] {
        return run.state().debugSnapshot->isPaused &&
            run.state().debugSnapshot->executedStatements > paused.executedStatements;
    }));
    // The Sub has two statements, so one more step is still inside the module.
    EXPECT_NE(run.state().debugSnapshot->location.sourceName, "Main.sb");
    EXPECT_EQ(run.state().cursorLine, 1) << "the caret moved to a line of another source";
    EXPECT_EQ(run.sections().previewLabel()->text(),
              QStringLiteral("This line belongs to an imported library or module."));
    EXPECT_TRUE(
        run.sections().locationLabel()->text().startsWith(QString::fromStdString(paused.location.sourceName) + ":"));
    // The cursor button is disabled when the paused line belongs to another source.
    EXPECT_FALSE(run.panel->cursorButton()->isEnabled());
    run.click(run.panel->stopButton());
    ASSERT_TRUE(run.waitUntilEnded());
}

TEST(DebugRuns, ProgramsThatNeverReachALineShowTheUnreachedBody)
{
    DebugWindow run;
    // An empty text, a syntax error and whitespace-only lines: none of them has a statement to
    // pause at.
    for (const QString& source : {QStringLiteral(""), QStringLiteral("x = (1 +\nIf"), QStringLiteral("   \n\n")}) {
        // The same window is reused for each source.
        run.setProgram(source);
        run.pressDebugShortcut();
        ASSERT_TRUE(run.waitUntilEnded());
        // The runtime can be idle before the body has switched, so the body gets a wait of its
        // own.
        ASSERT_TRUE(waitFor([&] { return run.panel->body() == DebuggerPanel::Body::unreached; }))
            << source.toStdString();
        EXPECT_EQ(run.state().selectedPanel, OrvantaPanel::debug);
        // The View Output button moves the selection from the Debug panel to the Output panel.
        run.click(run.panel->viewOutputButton());
        EXPECT_EQ(run.state().selectedPanel, OrvantaPanel::output);
    }
}

TEST(DebugRuns, PauseStopAndDebugAgain)
{
    DebugWindow run;
    // The While condition is always true, so the program is still running whenever Pause and Stop
    // are clicked.
    run.open(QStringLiteral("Loop.sb"), QStringLiteral("n = 0\nWhile 1 = 1\n  n = n + 1\nEndWhile\n"));
    run.pressDebugShortcut();
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 1")));
    run.click(run.panel->continueButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Program is running")));
    EXPECT_EQ(visibleControls(*run.panel), (QStringList{"Pause", "Stop"}));
    EXPECT_EQ(run.panel->statusColour(), OrvantaPalette::green);
    EXPECT_EQ(run.panel->stepCount()->text(), QStringLiteral("0 steps")) << "the count keeps the last pause's";
    EXPECT_TRUE(run.sections().nextLineHint()->isHidden());
    run.click(run.panel->pauseButton());
    ASSERT_TRUE(waitFor([&] { return run.state().debugSnapshot->isPaused; }));
    EXPECT_GE(run.state().debugSnapshot->location.line, 2);
    EXPECT_LE(run.state().debugSnapshot->location.line, 3);

    // Stop while paused shows the stopped state at once.
    run.click(run.panel->stopButton());
    // One pass of the event loop is enough for the stopped state to show, before the runtime
    // thread has ended.
    QCoreApplication::processEvents();
    EXPECT_EQ(run.panel->statusTitle()->text(), QStringLiteral("Program stopped"));
    EXPECT_EQ(run.panel->statusColour(), OrvantaPalette::orange);
    EXPECT_EQ(visibleControls(*run.panel), QStringList{"Debug Again"});
    // Debug Again acts only once the runtime thread has ended.
    const auto stopped = run.state().debugSession;
    // The check applies only while the thread is still running. If the thread has already ended,
    // the click would start a new session.
    if (run.state().isRunning) {
        run.click(run.panel->debugAgainButton());
        EXPECT_EQ(run.state().debugSession, stopped);
    }
    ASSERT_TRUE(run.waitUntilEnded());
    run.click(run.panel->debugAgainButton());
    EXPECT_NE(run.state().debugSession, stopped);
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 1")));
    run.click(run.panel->stopButton());
    ASSERT_TRUE(run.waitUntilEnded());
}

TEST(DebugRuns, StoppingDuringStartUpEndsWithoutASnapshot)
{
    DebugWindow run;
    run.open(QStringLiteral("Quick.sb"), stepsProgram);
    run.pressDebugShortcut();
    // Stopped right after the new session appears, which may be before it has paused at all.
    run.flow->stopProgram();
    ASSERT_TRUE(run.waitUntilEnded());
    // Either outcome is accepted: ended before any line, with the unreached body, or a finished
    // snapshot in the Live body.
    ASSERT_TRUE(waitFor([&] {
        return run.panel->body() == DebuggerPanel::Body::unreached ||
            (run.panel->body() == DebuggerPanel::Body::live && run.state().debugSnapshot->isFinished);
    }));
}

TEST(DebugRuns, APlainRunShowsTheIntroductionAndKeepsBreakpoints)
{
    DebugWindow run;
    run.open(QStringLiteral("Steps.sb"), stepsProgram);
    // Breakpoints are keyed by source name and line, as the count check near the end shows.
    DebugBreakpoints::toggle(run.state(), 2);
    run.pressDebugShortcut();
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 1")));
    // Typing into the filter field updates the window state's debugVariableFilter.
    QTest::keyClicks(run.sections().filterField(), QStringLiteral("x"));
    EXPECT_EQ(run.state().debugVariableFilter, QStringLiteral("x"));
    run.click(run.panel->stopButton());
    ASSERT_TRUE(run.waitUntilEnded());
    // A plain run, not a debug run.
    run.flow->run();
    ASSERT_TRUE(run.waitUntilEnded());
    // A plain run brings back the Introduction and clears the filter, but the {"Steps.sb", 2}
    // breakpoint stays.
    EXPECT_EQ(run.panel->body(), DebuggerPanel::Body::introduction);
    EXPECT_TRUE(run.state().debugVariableFilter.isEmpty());
    EXPECT_EQ(run.state().debugBreakpoints.count({"Steps.sb", 2}), 1u);
    EXPECT_TRUE(run.panel->startButton()->isEnabled());
}

TEST(DebugRuns, ClosingTheWindowWhilePausedEndsTheProgram)
{
    DebugWindow run;
    run.open(QStringLiteral("Steps.sb"), stepsProgram);
    run.pressDebugShortcut();
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 1")));
    run.window->close();
    // The limit here is 10000 ms, below the 30000 ms default, and the snapshot must then report
    // wasStopped.
    ASSERT_TRUE(run.waitUntilEnded(10000)) << "the paused program kept its thread";
    EXPECT_TRUE(run.state().debugSnapshot->wasStopped);
}
