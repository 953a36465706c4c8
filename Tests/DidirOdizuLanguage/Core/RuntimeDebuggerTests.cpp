// The debugger gate of the statement loop, driven from another thread as the debugger panel does.
#include "RuntimeTestSupport.hpp"

#include "Core/BasicDebugSession.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Waits until the session pauses at `line`; false after a few seconds.
bool waitForPauseAt(BasicDebugSession& session, int line)
{
    // Polls every millisecond for up to five seconds. The snapshot's own pause flag and line are
    // checked too, because the runner thread may resume between calls and a snapshot can be empty.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (session.isPaused()) {
            auto snapshot = session.snapshot();
            if (snapshot && snapshot->isPaused && snapshot->location.line == line) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(RuntimeDebuggerTest, PausesFirstThenStepsOverIntoAndOutOfASubAndStops)
{
    const char* source = "Sub Work\n" // 1
                         "  a = 1\n" // 2
                         "  b = 2\n" // 3
                         "EndSub\n" // 4
                         "x = 1\n" // 5
                         "Work()\n" // 6
                         "Work()\n" // 7
                         "y = 2\n" // 8
                         "z = 3\n"; // 9
    auto session = std::make_shared<BasicDebugSession>();
    RuntimeRun run;
    run.runtime->debugSession = session;
    std::thread runner([&] { run.run(source); });

    ASSERT_TRUE(waitForPauseAt(*session, 1));
    // executedStatements is 0 at the first pause, so the gate is consulted before any statement
    // runs.
    EXPECT_EQ(session->snapshot()->executedStatements, 0);
    session->stepOver();
    ASSERT_TRUE(waitForPauseAt(*session, 5));
    session->stepOver();
    ASSERT_TRUE(waitForPauseAt(*session, 6));
    session->stepOver(); // runs the whole call
    ASSERT_TRUE(waitForPauseAt(*session, 7));
    // a holds "1" after the first call to Work, so variables set in the Sub appear in the snapshot
    // once it has run.
    EXPECT_EQ(session->snapshot()->variables.at("a"), "1");
    session->stepInto();
    ASSERT_TRUE(waitForPauseAt(*session, 2));
    EXPECT_EQ(session->snapshot()->callStack, std::vector<std::string>{"Work"});
    session->stepOut();
    ASSERT_TRUE(waitForPauseAt(*session, 8));
    EXPECT_TRUE(session->snapshot()->callStack.empty());
    session->stop();
    runner.join();

    EXPECT_FALSE(run.error);
    EXPECT_TRUE(run.runtime->cancellation->isCancelled());
    EXPECT_FALSE(run.runtime->getVariable("y").has_value());
}

TEST(RuntimeDebuggerTest, SnapshotShowsGlobalsLocalsPropertiesAndLoop)
{
    RuntimeRun run;
    // Runs to completion without a session, so debugVariableSnapshot reads the final state. An
    // empty string shows as (empty), an array entry as key=value;, and a property write gets a
    // Property-prefixed, lower-cased key.
    run.run("g = \"\"\nh[1] = 2\nFoo.Bar = 1\nSub S(p)\nEndSub\n");
    auto snapshot = run.runtime->debugVariableSnapshot();
    EXPECT_EQ(snapshot.at("g"), "(empty)");
    EXPECT_EQ(snapshot.at("h"), "1=2;");
    EXPECT_EQ(snapshot.at("Property \xC2\xB7 foo.bar"), "1");
    // No loop is active once the program ends, so there is no loop description.
    EXPECT_FALSE(run.runtime->debugLoopDescription());

    // Inside a Sub called from a While loop in its twelfth iteration.
    auto session = std::make_shared<BasicDebugSession>(std::vector<BasicDebugBreakpoint>{{"Main.sb", 3}});
    RuntimeRun looping;
    looping.runtime->debugSession = session;
    std::thread runner(
        [&] { looping.run("i = 0\nSub S(p)\n q = p\nEndSub\nWhile i < 20\n i = i + 1\n S(i)\nEndWhile\n"); });
    ASSERT_TRUE(waitForPauseAt(*session, 1));
    session->continueExecution();
    // Hits 1 to 11 check the local p against the hit count and continue. The twelfth stays paused
    // so the loop description can be read while i is 12.
    for (int hit = 1; hit <= 12; ++hit) {
        ASSERT_TRUE(waitForPauseAt(*session, 3));
        if (hit < 12) {
            EXPECT_EQ(session->snapshot()->variables.at("Local 1 \xC2\xB7 p"), std::to_string(hit));
            session->continueExecution();
        }
    }
    EXPECT_EQ(session->snapshot()->loopDescription, "While loop \xC2\xB7 iteration 12");
    session->stop();
    runner.join();
    EXPECT_TRUE(looping.runtime->cancellation->isCancelled());
}

TEST(RuntimeDebuggerTest, StopsInsideAModuleAndShowsItsVariables)
{
    auto session = std::make_shared<BasicDebugSession>(std::vector<BasicDebugBreakpoint>{{"Geo.sb", 3}});
    RuntimeRun run;
    run.runtime->debugSession = session;
    // A module as import expansion builds it, then the rest of the main program.
    run.program.push_back(std::make_unique<BasicModuleStatement>(
        BasicSourceLocation{BasicSourceName("Main.sb"), 1, 1}, "Geo",
        BasicParser::parseSource("total = 0\nFor i = 1 To 3\n total = total + i\nEndFor\n",
                                 BasicSourceName("Geo.sb"))));
    // Main.sb statements follow the module; run.execute runs run.program as built here instead of
    // parsing a source string.
    for (auto& statement : BasicParser::parseSource("after = 1\n", BasicSourceName("Main.sb")))
        run.program.push_back(std::move(statement));
    std::thread runner([&] { run.execute(); });

    ASSERT_TRUE(waitForPauseAt(*session, 1));
    session->continueExecution();
    for (int iteration = 1; iteration <= 2; ++iteration) {
        ASSERT_TRUE(waitForPauseAt(*session, 3));
        const auto snapshot = session->snapshot();
        EXPECT_EQ(snapshot->location.sourceName, "Geo.sb");
        EXPECT_EQ(snapshot->variables.at("$module.geo.i"), std::to_string(iteration));
        EXPECT_EQ(snapshot->variables.at("$module.geo.total"), iteration == 1 ? "0" : "1");
        EXPECT_EQ(snapshot->variables.count("total"), 0u);
        EXPECT_EQ(snapshot->loopDescription, "For loop \xC2\xB7 iteration " + std::to_string(iteration));
        EXPECT_TRUE(snapshot->callStack.empty());
        if (iteration == 1) session->continueExecution();
    }
    // Stopping mid-module leaves no active module namespace and no loop frames behind, and 'after'
    // is never reached.
    session->stop();
    runner.join();

    EXPECT_FALSE(run.error);
    EXPECT_TRUE(run.runtime->cancellation->isCancelled());
    EXPECT_FALSE(run.runtime->getVariable("after").has_value());
    EXPECT_FALSE(run.runtime->activeModuleNamespace);
    EXPECT_TRUE(run.runtime->loopFrames.empty());
}

TEST(RuntimeDebuggerTest, CallStackShrinksAsRecursiveCallsGiveBackValues)
{
    const char* source = "Sub D(n)\n" // 1
                         " If n = 0 Then\n" // 2
                         "  Return 0\n" // 3
                         " EndIf\n" // 4
                         " r = D(n - 1) + 1\n" // 5
                         " Return r * 1\n" // 6
                         "EndSub\n" // 7
                         "x = D(2)\n" // 8
                         "y = x\n"; // 9
    // Breakpoints sit on the base-case return, the recursive return, and the line after the
    // top-level call.
    auto session = std::make_shared<BasicDebugSession>(
        std::vector<BasicDebugBreakpoint>{{"Main.sb", 3}, {"Main.sb", 6}, {"Main.sb", 9}});
    RuntimeRun run;
    run.runtime->debugSession = session;
    std::thread runner([&] { run.run(source); });
    ASSERT_TRUE(waitForPauseAt(*session, 1));
    session->continueExecution();
    // Frame k of the call stack holds n = 3 - k; frames of calls that gave back are gone.
    struct Stop {
        int line;
        std::vector<std::string> callStack;
    };
    const Stop stops[] = {{3, {"D", "D", "D"}}, {6, {"D", "D"}}, {6, {"D"}}, {9, {}}};
    for (const Stop& stop : stops) {
        ASSERT_TRUE(waitForPauseAt(*session, stop.line)) << stop.line;
        const BasicDebugSnapshot snapshot = *session->snapshot();
        EXPECT_EQ(snapshot.callStack, stop.callStack) << stop.line;
        const std::size_t depth = stop.callStack.size();
        // Frame numbers count from the outermost call: frame 1 holds n = 2, and the deepest frame
        // holds the innermost n.
        for (std::size_t frame = 1; frame <= depth; ++frame)
            EXPECT_EQ(snapshot.variables.at("Local " + std::to_string(frame) + " \xC2\xB7 n"),
                      std::to_string(3 - frame));
        // The frame one past the depth must be absent, which shows that calls which have returned
        // leave no locals in the snapshot.
        EXPECT_FALSE(snapshot.variables.contains("Local " + std::to_string(depth + 1) + " \xC2\xB7 n"));
        session->continueExecution();
    }
    runner.join();
    EXPECT_FALSE(run.error) << run.report();
    // Once every stop is passed, y = D(2) = 2, and the call stack is empty at the end.
    EXPECT_EQ(run.runtime->getVariable("y")->numberPayload(), 2);
    EXPECT_TRUE(run.runtime->callStack.empty());
}

TEST(RuntimeDebuggerTest, PausedTimeIsNotCountedAgainstTheClock)
{
    auto session = std::make_shared<BasicDebugSession>();
    RuntimeRun run;
    // A 50 ms limit against a 150 ms pause: the run succeeds only if paused time is excluded from
    // the timeout.
    run.runtime->executionTimeout = 0.05;
    run.runtime->debugSession = session;
    std::thread runner([&] { run.run("x = 1\ny = 2\n"); });
    ASSERT_TRUE(waitForPauseAt(*session, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    session->continueExecution();
    runner.join();
    EXPECT_FALSE(run.error) << run.report();
    EXPECT_EQ(run.runtime->getVariable("y")->numberPayload(), 2);
}

} // namespace
