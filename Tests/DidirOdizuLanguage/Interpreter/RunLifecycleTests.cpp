// Whole runs through BasicInterpreter::run: endings, clamps, units, events and keep-alive.
#include <gtest/gtest.h>

#include "Core/BasicGraphicsEvent.hpp"
#include "Core/BasicGraphicsInputEvent.hpp"
#include "Core/BasicRunLimits.hpp"
#include "Core/BasicRuntimeEventSession.hpp"
#include "Interpreter/BasicInterpreter.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <limits>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Gives each test a fresh cancellation object, so cancelling in one test never reaches another.
// The limits lie inside the ranges the RunLimits tests check (statements up to 100,000,000,
// timeout 0.01 to 300, depth up to 64), so clamping leaves them as given.
BasicRunParameters parametersFor(std::string source)
{
    BasicRunParameters parameters;
    parameters.source = std::move(source);
    parameters.statementLimit = 2'500'000;
    parameters.executionTimeout = 30;
    parameters.subroutineDepthLimit = 32;
    parameters.sourceName = "Main.sb";
    parameters.cancellation = std::make_shared<BasicExecutionCancellation>();
    return parameters;
}

// Returns an empty string when there is no diagnostic, so it can be streamed into a failure
// message even after a successful run. Otherwise it returns only the first line of the first
// diagnostic, since a description can span several lines.
std::string firstLine(const BasicExecutionResult& result)
{
    if (result.diagnostics.empty()) return "";
    const std::string text = result.diagnostics.front().description();
    return text.substr(0, text.find('\n'));
}

} // namespace

// Even a run that executes nothing still hands back an event session and is not marked as
// cancelled.
TEST(RunLifecycle, EmptyProgramSucceedsWithNothing)
{
    const auto result = BasicInterpreter::run(parametersFor(""));
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.executedStatements, 0);
    EXPECT_NE(result.eventSession, nullptr);
    EXPECT_FALSE(result.wasCancelled);
}

// A run cancelled before it starts reports no diagnostic: cancellation shows only in wasCancelled,
// with no output and zero statements.
TEST(RunLifecycle, CancelledBeforeTheRunExecutesNothing)
{
    auto parameters = parametersFor("TextWindow.WriteLine(\"never\")\n");
    parameters.cancellation->cancel();
    const auto result = BasicInterpreter::run(parameters);
    EXPECT_TRUE(result.diagnostics.empty());
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.executedStatements, 0);
    EXPECT_TRUE(result.wasCancelled);
}

// The assignment and the WriteLine count one statement each, and 2 * 21 prints as "42".
TEST(RunLifecycle, WritesOutputAndCountsStatements)
{
    const auto result = BasicInterpreter::run(parametersFor("x = 2\nTextWindow.WriteLine(x * 21)\n"));
    EXPECT_TRUE(result.succeeded()) << firstLine(result);
    EXPECT_EQ(result.output, "42\n");
    EXPECT_EQ(result.executedStatements, 2);
}

TEST(RunLifecycle, RuntimeErrorKeepsOutputSoFar)
{
    const auto result = BasicInterpreter::run(parametersFor("TextWindow.WriteLine(1)\nx = 7 % 0\n"));
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.output, "1\n");
    EXPECT_EQ(result.diagnostics.front().line, 2);
    EXPECT_EQ(result.diagnostics.front().message, "Modulo by zero.");
    EXPECT_TRUE(result.diagnostics.front().executionContext.has_value());
}

// Every unit is checked before any code runs. The syntax error in Second.sb stops even First.sb's
// WriteLine, and the diagnostic names the unit that failed.
TEST(RunLifecycle, SyntaxErrorInSecondUnitStopsBeforeTheFirstRuns)
{
    auto parameters = parametersFor("TextWindow.WriteLine(\"main\")\n");
    parameters.importedSourceUnits = {{"First.sb", "TextWindow.WriteLine(\"first\")\n"}, {"Second.sb", "If x Then\n"}};
    const auto result = BasicInterpreter::run(parameters);
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics.front().sourceName, std::optional<std::string>("Second.sb"));
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.executedStatements, 0);
}

// Units run in the order listed, then the main program: A sets "a", B appends "b", and main prints
// "ab".
TEST(RunLifecycle, UnitsRunBeforeTheMainProgramInOrder)
{
    auto parameters = parametersFor("TextWindow.WriteLine(Greeting)\n");
    parameters.importedSourceUnits = {{"A.sb", "Greeting = \"a\"\n"}, {"B.sb", "Greeting = Greeting + \"b\"\n"}};
    const auto result = BasicInterpreter::run(parameters);
    EXPECT_TRUE(result.succeeded()) << firstLine(result);
    EXPECT_EQ(result.output, "ab\n");
}

TEST(RunLifecycle, LineEndsAreNormalisedInRuns)
{
    const auto result = BasicInterpreter::run(parametersFor("x = 1\r\ny = \r\n"));
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics.front().line, 2);
}

// A limit of 0 behaves as 1: the first statement runs, and the second hits the limit. That gives
// one diagnostic and an executedStatements count of 1.
TEST(RunLifecycle, StatementLimitBelowOneBehavesAsOne)
{
    const auto result = BasicInterpreter::run([] {
        auto parameters = parametersFor("x = 1\ny = 2\n");
        parameters.statementLimit = 0;
        return parameters;
    }());
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.executedStatements, 1);
}

// The timeout is clamped to the range 0.01 to 300, with NaN going to the lower bound and infinity
// to the upper. The statement limit is clamped to 1 to 100,000,000 and the subroutine depth to 1
// to 64.
TEST(RunLimits, ClampsAsDocumented)
{
    struct Case {
        double given;
        double expected;
    };
    for (const Case& c : {Case{0, 0.01}, Case{-5, 0.01}, Case{1e9, 300}, Case{std::nan(""), 0.01}, Case{12.5, 12.5},
                          Case{std::numeric_limits<double>::infinity(), 300}})
        EXPECT_EQ(BasicRunLimits::clampedExecutionTimeout(c.given), c.expected) << c.given;
    EXPECT_EQ(BasicRunLimits::clampedStatementLimit(0), 1);
    EXPECT_EQ(BasicRunLimits::clampedStatementLimit(-3), 1);
    EXPECT_EQ(BasicRunLimits::clampedStatementLimit(200'000'000), 100'000'000);
    EXPECT_EQ(BasicRunLimits::clampedSubroutineDepth(0), 1);
    EXPECT_EQ(BasicRunLimits::clampedSubroutineDepth(100), 64);
}

// Only a whole number in ORV_DESKTOP_WIDTH is taken: "12.5", "wide" or an unset variable fall back
// to 1440, and values below 1 become 1. With ORV_DESKTOP_HEIGHT unset, the height stays 900.
TEST(RunLimits, DesktopSizeFromEnvironment)
{
    struct Case {
        const char* width; // nullptr: unset
        double expected;
    };
    for (const Case& c : {Case{"2560", 2560}, Case{nullptr, 1440}, Case{"wide", 1440}, Case{"0", 1}, Case{"-20", 1},
                          Case{"12.5", 1440}}) {
        if (c.width)
            setenv("ORV_DESKTOP_WIDTH", c.width, 1);
        else
            unsetenv("ORV_DESKTOP_WIDTH");
        unsetenv("ORV_DESKTOP_HEIGHT");
        const BasicDesktopSize size = BasicRunLimits::desktopSize(std::nullopt);
        EXPECT_EQ(size.width, c.expected) << (c.width ? c.width : "unset");
        EXPECT_EQ(size.height, 900);
    }
    // Clears the variable so later tests in the same process do not inherit the last case's width.
    unsetenv("ORV_DESKTOP_WIDTH");
    // A size passed in is clamped too: each dimension becomes at least 1, and a NaN width becomes
    // 1.
    const BasicDesktopSize given = BasicRunLimits::desktopSize(BasicDesktopSize{0, 0});
    EXPECT_EQ(given.width, 1);
    EXPECT_EQ(given.height, 1);
    EXPECT_EQ(BasicRunLimits::desktopSize(BasicDesktopSize{std::nan(""), 5}).width, 1);
}

namespace {

// Collects handler reports under a lock, which is taken both by the error handler and by the test
// when it reads the reports after the run.
struct RecordedDrawing {
    std::mutex lock;
    std::vector<std::string> texts;
};

// Registers OnDown before printing "main", and the handler prints the mouse position. The order of
// output lines therefore shows whether an event ran before or after the main program.
constexpr const char* mouseProgram = R"(GraphicsWindow.MouseDown = OnDown
TextWindow.WriteLine("main")
Sub OnDown
  TextWindow.WriteLine("down " + GraphicsWindow.MouseX + "," + GraphicsWindow.MouseY)
EndSub
)";

} // namespace

// The click is sent from eventSessionHandler while the main program may still be running, yet the
// output must be "main" and then "down 3,4". Keep-alive would wait for events indefinitely, so the
// stopper thread cancels after 300 ms.
TEST(RunLifecycle, EventsSentDuringTheMainProgramArriveAfterIt)
{
    auto parameters = parametersFor(mouseProgram);
    parameters.keepAliveForGraphicsEvents = true;
    std::shared_ptr<BasicRuntimeEventSession> session;
    parameters.eventSessionHandler = [&](const std::shared_ptr<BasicRuntimeEventSession>& given) {
        session = given;
        given->send(BasicGraphicsInputEvent::mouseDown(3, 4, "left"));
    };
    // The copied shared pointer keeps the cancellation object alive for the stopper thread,
    // independent of `parameters`.
    auto cancellation = parameters.cancellation;
    std::thread stopper([cancellation] {
        std::this_thread::sleep_for(300ms);
        cancellation->cancel();
    });
    const auto result = BasicInterpreter::run(parameters);
    stopper.join();
    EXPECT_TRUE(result.diagnostics.empty()) << firstLine(result);
    EXPECT_EQ(result.output, "main\ndown 3,4\n");
    EXPECT_TRUE(result.wasCancelled);
}

// cancelledAt is written by the stopper and read only after join, so the two threads never touch
// it at the same time. A kept-alive run must return within 500 ms of cancellation.
TEST(RunLifecycle, KeepAliveEndsSoonAfterCancellation)
{
    auto parameters = parametersFor(mouseProgram);
    parameters.keepAliveForGraphicsEvents = true;
    auto cancellation = parameters.cancellation;
    std::chrono::steady_clock::time_point cancelledAt;
    std::thread stopper([&] {
        std::this_thread::sleep_for(200ms);
        cancelledAt = std::chrono::steady_clock::now();
        cancellation->cancel();
    });
    const auto result = BasicInterpreter::run(parameters);
    const auto returnedAt = std::chrono::steady_clock::now();
    stopper.join();
    EXPECT_TRUE(result.wasCancelled);
    EXPECT_LT(returnedAt - cancelledAt, 500ms);
}

// Program.End ends the run at once even with a handler registered and keep-alive requested, and
// this ending does not count as cancellation.
TEST(RunLifecycle, ProgramEndInTheMainProgramReturnsAtOnceDespiteHandlers)
{
    auto parameters = parametersFor("GraphicsWindow.MouseDown = OnDown\nProgram.End()\nSub OnDown\nEndSub\n");
    parameters.keepAliveForGraphicsEvents = true;
    const auto result = BasicInterpreter::run(parameters);
    EXPECT_TRUE(result.diagnostics.empty()) << firstLine(result);
    EXPECT_FALSE(result.wasCancelled);
}

// The first click makes OnDown fail and pauses events, so the second click must not produce a
// second report. The handler's error goes to eventErrorHandler, not to the result's diagnostics.
TEST(RunLifecycle, FailingHandlerIsReportedOnceAndPausesEvents)
{
    auto parameters = parametersFor("GraphicsWindow.MouseDown = OnDown\nSub OnDown\n  x = 1 % 0\nEndSub\n");
    parameters.keepAliveForGraphicsEvents = true;
    auto reports = std::make_shared<RecordedDrawing>();
    parameters.eventErrorHandler = [reports](const std::string& report) {
        std::lock_guard guard(reports->lock);
        reports->texts.push_back(report);
    };
    std::promise<std::shared_ptr<BasicRuntimeEventSession>> sessionPromise;
    parameters.eventSessionHandler = [&](const std::shared_ptr<BasicRuntimeEventSession>& given) {
        sessionPromise.set_value(given);
    };
    auto cancellation = parameters.cancellation;
    // The future is moved into the lambda because std::future cannot be copied, and `mutable` lets
    // get() run on the captured copy.
    std::thread driver([&, sessionFuture = sessionPromise.get_future()]() mutable {
        const auto session = sessionFuture.get();
        std::this_thread::sleep_for(100ms);
        session->send(BasicGraphicsInputEvent::mouseDown(1, 1, "left"));
        // Waits at most about 100 × 5 ms for the pause, then sends the second click anyway.
        for (int i = 0; i < 100 && !session->isPausedAfterFailure(); ++i) std::this_thread::sleep_for(5ms);
        session->send(BasicGraphicsInputEvent::mouseDown(2, 2, "left"));
        std::this_thread::sleep_for(100ms);
        cancellation->cancel();
    });
    const auto result = BasicInterpreter::run(parameters);
    driver.join();
    EXPECT_TRUE(result.diagnostics.empty());
    std::lock_guard guard(reports->lock);
    ASSERT_EQ(reports->texts.size(), 1u);
    EXPECT_EQ(reports->texts.front().rfind("Error in GraphicsWindow event handler:\n", 0), 0u);
    EXPECT_NE(reports->texts.front().find("Modulo by zero."), std::string::npos);
}
