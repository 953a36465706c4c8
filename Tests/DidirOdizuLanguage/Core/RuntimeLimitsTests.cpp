// The per-dispatch limits of the run-state record and their reports.
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

namespace {

// Checks how a BasicRuntime stops a top-level dispatch when its statement budget or wall-clock
// timeout runs out, and what the error carries afterwards: a message, a diagnostic context and a
// multi-line report. Most tests build a fresh RuntimeRun, change limit fields on its runtime
// before running source, then read the error, the counters and the output. budgetMessage is the
// exact text of every statement-budget error, compared verbatim and, in one test, escaped into a
// regex. The classification test runs no code at all: it calls executionLimitError on a prepared
// record, so what it checks is which classification wins when several conditions hold at once.
const char* const budgetMessage =
    "Execution limit reached: the current top-level dispatch exceeded its statement budget. This dispatch was stopped; "
    "each later top-level event receives a fresh statement budget and wall-clock timeout. Cumulative session telemetry "
    "is not used as a termination limit. Classifications are diagnostic heuristics, not proof that code is infinite.";

// A fresh record starts with a single global variable frame, no calls, a budget of 2,500,000
// statements, a 30 second timeout and a location at the first character of Main.sb.
TEST(RuntimeLimitsTest, NewRecordHasOneGlobalFrameAndDefaults)
{
    BasicRuntime runtime;
    EXPECT_EQ(runtime.variableFrameCount(), 1u);
    EXPECT_TRUE(runtime.callStack.empty());
    EXPECT_EQ(runtime.activeCallDepthLimit, runtime.subroutineDepthLimit);
    EXPECT_EQ(runtime.statementLimit, 2'500'000);
    EXPECT_EQ(runtime.executionTimeout, 30.0);
    EXPECT_EQ(runtime.currentSourceLocation().display(), "Main.sb:1:1");
    EXPECT_EQ(runtime.textWindowConfiguration, BasicTextWindowConfiguration());
    EXPECT_FALSE(runtime.cancellation->isCancelled());
}

TEST(RuntimeLimitsTest, ForLoopOverTheDefaultBudgetIsBudgetExhausted)
{
    RuntimeRun run;
    // Ten million iterations is far past the default budget, so the run must stop with the budget
    // error.
    run.run("x = 0\nFor i = 1 To 10000000\nEndFor");
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.errorMessage(), budgetMessage);
    const BasicExecutionDiagnosticContext& context = *run.error->executionContext;
    EXPECT_EQ(context.classification, BasicExecutionLimitClassification::executionBudgetExhausted);
    EXPECT_EQ(context.reachedLimit, BasicExecutionLimitKind::statementBudget);
    EXPECT_EQ(context.loopIterationCount, 2'500'001);
    EXPECT_EQ(run.error->token.line, 2);
    const std::string report = run.report();
    EXPECT_TRUE(report.starts_with(std::string("Error at Main.sb:2:1: ") + budgetMessage +
                                   "\n"
                                   "  Classification: Execution budget exhausted\n"))
        << report;
    // The report gives the innermost loop with its kind, its iteration and where it started.
    EXPECT_NE(report.find("\n  Active loop: For, iteration 2500001 (started at Main.sb:2:1)\n"), std::string::npos)
        << report;
}

TEST(RuntimeLimitsTest, WhileLoopReportHasTheDocumentedShape)
{
    RuntimeRun run;
    run.run("x = 1\nWhile x > 0\n  x = x + 1\nEndWhile");
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->executionContext->classification, BasicExecutionLimitClassification::possibleInfiniteLoop);
    // The assignment and the While statement count, then one body statement per iteration:
    // the body of iteration 2,499,999 is the first statement over the budget.
    const std::regex shape(
        std::string("Error at Main\\.sb:3:3: ") + std::regex_replace(budgetMessage, std::regex(R"([.()])"), R"(\$&)") +
        "\n  Classification: Possible non-terminating loop\n"
        "  Interpretation: The budget expired inside a While loop\\. This is evidence of a possible non-terminating "
        "loop, not proof that its condition can never become false\\.\n"
        "  Active loop: While, iteration 2499999 \\(started at Main\\.sb:2:1\\)\n"
        "  Total loop iterations: 2499999\n"
        "  Invocation depth: 0 \xC2\xB7 Subroutine depth: 0\n"
        "  Dispatch: #1\n"
        "  Execution budget: 2500000 / 2500000 statements in this dispatch\n"
        "  Dispatch active time: [0-9]+\\.[0-9]{3} s / 30\\.000 s \\(explicit input, Program\\.Delay and marked "
        "bounded "
        "external waits excluded\\)\n"
        "  Limit reached: Statement budget\n"
        "  Total statements executed: 2500000");
    // regex_match must match the whole report, so every line is listed. The active time varies
    // from run to run and is matched only by its format. The regex_replace escapes the periods and
    // parentheses of budgetMessage so they are matched literally.
    EXPECT_TRUE(std::regex_match(run.report(), shape)) << run.report();
}

TEST(RuntimeLimitsTest, BudgetOfOneRunsOneStatement)
{
    RuntimeRun run;
    // With a budget of 1, only the first Write runs, which shows that the check happens before
    // each statement executes.
    run.runtime->statementLimit = 1;
    run.run("TextWindow.Write(1)\nTextWindow.Write(2)");
    EXPECT_EQ(run.runtime->output, "1");
    EXPECT_EQ(run.errorMessage(), budgetMessage);
    EXPECT_EQ(run.runtime->executedStatements, 1);
}

TEST(RuntimeLimitsTest, EachDispatchGetsAFreshBudget)
{
    RuntimeRun run;
    // A budget of 3 exactly fits the three assignments, so the first dispatch ends without error.
    run.runtime->statementLimit = 3;
    run.run("a = 1\nb = 2\nc = 3");
    ASSERT_FALSE(run.error);
    // A second execute is a new dispatch: executedStatements keeps adding up (3 + 3 = 6), while
    // statementsInCurrentDispatch starts again at 0 and ends at 3.
    run.runtime->execute(run.program);
    EXPECT_EQ(run.runtime->executionDispatchSequence, 2);
    EXPECT_EQ(run.runtime->executedStatements, 6);
    EXPECT_EQ(run.runtime->statementsInCurrentDispatch, 3);
}

TEST(RuntimeLimitsTest, WallClockTimeoutStopsTheDispatch)
{
    RuntimeRun run;
    // The budget is raised high enough that only the 0.05 second timeout can stop the loop.
    run.runtime->statementLimit = 100'000'000;
    run.runtime->executionTimeout = 0.05;
    const auto started = std::chrono::steady_clock::now();
    run.run("For i = 1 To 100000000\n x = i\nEndFor");
    // The loop must stop long before it could finish, which shows that the clock is checked while
    // the loop is running.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_TRUE(run.error);
    EXPECT_EQ(
        run.errorMessage(),
        "Execution timeout reached: the current top-level dispatch exceeded its wall-clock safety limit of 0.05 "
        "seconds. This dispatch was stopped; later top-level events receive a fresh timeout and statement budget. "
        "Increase the timeout in Orvanta Settings only when the workload is expected to take longer.");
    EXPECT_EQ(run.error->executionContext->classification, BasicExecutionLimitClassification::executionTimeout);
    EXPECT_EQ(run.error->executionContext->reachedLimit, BasicExecutionLimitKind::wallClockTimeout);
}

// A whole-number timeout is written with one decimal (30 becomes "30.0"), and a fractional one is
// written as it is (2.5).
TEST(RuntimeLimitsTest, TimeoutIsWrittenWithAFraction)
{
    RuntimeRun run;
    run.runtime->executionTimeout = 30;
    EXPECT_NE(
        run.runtime->executionLimitError(BasicExecutionLimitKind::wallClockTimeout).message.find(" of 30.0 seconds."),
        std::string::npos);
    run.runtime->executionTimeout = 2.5;
    EXPECT_NE(
        run.runtime->executionLimitError(BasicExecutionLimitKind::wallClockTimeout).message.find(" of 2.5 seconds."),
        std::string::npos);
}

TEST(RuntimeLimitsTest, ClassificationOrder)
{
    using C = BasicExecutionLimitClassification;
    // Each case gets a new runtime, sets only the fields it names, and reads the classification
    // from a statement-budget error.
    auto classify = [](auto prepare) {
        BasicRuntime runtime;
        prepare(runtime);
        return runtime.executionLimitError(BasicExecutionLimitKind::statementBudget).executionContext->classification;
    };
    // Re-entrant rendering outranks recursive event dispatch when both an event depth of 2 and the
    // rendering flag are set.
    EXPECT_EQ(classify([](BasicRuntime& r) {
                  r.observedReentrantRendering = true;
                  r.activeEventType = "MouseDown";
                  r.eventDispatchDepth = 2;
              }),
              C::reentrantRendering);
    EXPECT_EQ(classify([](BasicRuntime& r) {
                  r.activeEventType = "MouseDown";
                  r.eventDispatchDepth = 2;
              }),
              C::recursiveEventDispatch);
    // With a loop frame active, any rendering work turns a possible infinite loop into excessive
    // rendering work.
    EXPECT_EQ(classify([](BasicRuntime& r) {
                  r.loopFrames.push_back({"While", {}, 3, 0});
                  r.renderOperationCount = 1;
              }),
              C::excessiveRenderingWork);
    // An active loop outranks a call depth of 40, which alone would be classified as deep calls.
    EXPECT_EQ(classify([](BasicRuntime& r) {
                  r.loopFrames.push_back({"While", {}, 3, 0});
                  r.callDepth = 40;
              }),
              C::possibleInfiniteLoop);
    // These cases mark the thresholds: callDepth 31 and invocationDepth 63 count as deep, while
    // invocationDepth 62 falls back to plain budget exhaustion.
    EXPECT_EQ(classify([](BasicRuntime& r) { r.callDepth = 31; }), C::deepSubroutineCalls);
    EXPECT_EQ(classify([](BasicRuntime& r) { r.invocationDepth = 63; }), C::deepSubroutineCalls);
    EXPECT_EQ(classify([](BasicRuntime& r) { r.invocationDepth = 62; }), C::executionBudgetExhausted);
}

TEST(RuntimeLimitsTest, InputWaitIsNotCountedAgainstTheClock)
{
    RuntimeRun run;
    run.runtime->executionTimeout = 0.1;
    // The provider sleeps 250 ms, longer than the 0.1 second timeout, so the run would time out if
    // waiting for input were counted.
    run.runtime->inputProvider = [](const std::string&) -> std::optional<std::string> {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        return "typed";
    };
    run.run("x = TextWindow.Read()\nTextWindow.Write(x)");
    EXPECT_FALSE(run.error) << run.report();
    EXPECT_EQ(run.runtime->output, "typed");
    // At least 0.2 s of the sleep is recorded as excluded wait.
    EXPECT_GE(run.runtime->dispatchExcludedWaitSeconds, 0.2);
}

TEST(RuntimeLimitsTest, CancellationEndsTheRunQuietly)
{
    RuntimeRun run;
    // Cancelling before the run means not even the first statement executes, and no error is
    // raised.
    run.runtime->cancellation->cancel();
    run.run("TextWindow.Write(1)");
    EXPECT_FALSE(run.error);
    EXPECT_EQ(run.runtime->executedStatements, 0);

    RuntimeRun stopped;
    // Cancelling from inside the input callback and returning no value must end the endless While
    // without an error.
    stopped.runtime->inputProvider = [&](const std::string&) -> std::optional<std::string> {
        stopped.runtime->cancellation->cancel();
        return std::nullopt;
    };
    stopped.run("While 1\n TextWindow.Read()\n TextWindow.Write(\"x\")\nEndWhile");
    EXPECT_FALSE(stopped.error);
    // The flag is read before the next statement: nothing after the read runs.
    EXPECT_EQ(stopped.runtime->output, "");
    // Loop frames are cleared even though the run ended inside a loop.
    EXPECT_TRUE(stopped.runtime->loopFrames.empty());
}

TEST(RuntimeLimitsTest, RuntimeErrorReportWithoutLoopsShowsTheFixedLines)
{
    RuntimeRun run;
    // The report of an ordinary error has no classification or loop lines. The budget line shows 2
    // because the failing division is counted as executed.
    run.run("x = 1\ny = 1 / 0");
    EXPECT_TRUE(
        std::regex_match(run.report(),
                         std::regex("Error at Main\\.sb:2:1: Division by zero\\.\n"
                                    "  Invocation depth: 0 \xC2\xB7 Subroutine depth: 0\n"
                                    "  Dispatch: #1\n"
                                    "  Execution budget: 2 / 2500000 statements in this dispatch\n"
                                    "  Dispatch active time: [0-9.]+ s / 30\\.000 s \\(explicit input, Program\\.Delay "
                                    "and marked bounded external waits excluded\\)\n"
                                    "  Total statements executed: 2")))
        << run.report();
}

} // namespace

// Loops pass the gate of their body's first statement on the back edge: a budget of n still runs
// exactly n statements and stops before the next one, whichever it is.
TEST(RuntimeLimitsTest, ABudgetStopsALoopBeforeExactlyTheNextStatement)
{
    // written maps the number of statements run to the length of the output prefix, and line maps
    // a statement's ordinal (counted from 1) to its source line.
    struct Case {
        const char* source;
        int statements; // run in all
        const char* output; // the whole output; statement k wrote its first `written(k)` characters
        int (*written)(int executed);
        int (*line)(int statement);
    };
    const Case cases[] = {
        {"For i = 1 To 3\n TextWindow.Write(i)\n TextWindow.Write(\",\")\nEndFor", 7, "1,2,3,",
         [](int executed) { return executed - 1; }, [](int statement) { return statement % 2 == 0 ? 2 : 3; }},
        {"i = 0\nWhile i < 3\n i = i + 1\n TextWindow.Write(i)\nEndWhile", 8, "123",
         [](int executed) { return std::max(0, (executed - 2) / 2); },
         [](int statement) { return statement <= 2    ? statement
                                 : statement % 2 == 1 ? 3
                                                      : 4; }},
    };
    for (const Case& c : cases) {
        // Every budget from 1 up to the full count is tried, so each statement position, including
        // the loop back edges, is a stopping point.
        for (int limit = 1; limit <= c.statements; ++limit) {
            SCOPED_TRACE(std::string(c.source) + " with a budget of " + std::to_string(limit));
            RuntimeRun run;
            run.runtime->statementLimit = limit;
            run.run(c.source);
            EXPECT_EQ(run.runtime->executedStatements, limit);
            EXPECT_EQ(run.runtime->output, std::string(c.output).substr(0, c.written(limit)));
            // When the budget equals the total, the program completes exactly and no error is
            // raised.
            if (limit == c.statements) {
                EXPECT_FALSE(run.error);
                continue;
            }
            ASSERT_TRUE(run.error);
            EXPECT_EQ(run.errorMessage(), budgetMessage);
            // The error points at the statement that was refused, which is the one after the last
            // statement that ran.
            EXPECT_EQ(run.error->token.line, c.line(limit + 1));
        }
    }
}
