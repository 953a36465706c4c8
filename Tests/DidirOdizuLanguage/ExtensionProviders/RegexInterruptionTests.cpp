// A regular expression that backtracks without end is ended by the run's time limit and by Stop.
#include "ExtensionProviders/TextSupplementProvider.hpp"
#include "Interpreter/BasicInterpreter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Nested quantifiers against thirty "a" and a "!": about 2^30 ways to fail.
constexpr const char* pathologicalProgram =
    "TextWindow.WriteLine(\"start\")\n"
    "x = TextPlus.RegexIsMatch(Text.Append(\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\", \"!\"), \"^(a+)+$\")\n"
    "TextWindow.WriteLine(\"after\")\n";

// Builds a run of the pathological program with only TextSupplementProvider installed, which
// supplies TextPlus. The statement limit is far above the program's three statements, so only the
// timeout or cancellation can end it.
BasicRunParameters parameters(double timeoutSeconds, std::shared_ptr<BasicExecutionCancellation> cancellation)
{
    BasicRunParameters run;
    run.source = pathologicalProgram;
    run.statementLimit = 1'000'000;
    run.executionTimeout = timeoutSeconds;
    run.subroutineDepthLimit = 32;
    run.sourceName = "Main.sb";
    run.cancellation = std::move(cancellation);
    run.extensionProviders = {std::make_shared<TextSupplementProvider>()};
    return run;
}

// Without the interruption the match runs for minutes; the ceilings leave room for a loaded machine.
TEST(RegexInterruption, TheTimeLimitEndsAPathologicalMatch)
{
    const auto started = Clock::now();
    const BasicExecutionResult result =
        BasicInterpreter::run(parameters(1, std::make_shared<BasicExecutionCancellation>()));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    EXPECT_LT(seconds, 10.0);
    // The lower bound shows the match ran until the 1 s limit rather than failing early.
    EXPECT_GE(seconds, 0.9);
    EXPECT_EQ(result.output, "start\n");
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].line, 2);
    // rfind at position 0 returns 0 only when the message starts with this text, so any trailing
    // detail is allowed.
    EXPECT_EQ(
        result.diagnostics[0].message.rfind("Execution timeout reached: the current top-level dispatch exceeded its "
                                            "wall-clock safety limit of 1.0 seconds.",
                                            0),
        0u)
        << result.diagnostics[0].message;
}

TEST(RegexInterruption, StopEndsAPathologicalMatch)
{
    auto cancellation = std::make_shared<BasicExecutionCancellation>();
    const auto started = Clock::now();
    // Cancels after 300 ms; the 600 s timeout leaves cancellation as the only thing that can end
    // the match.
    std::thread stopper([cancellation] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancellation->cancel();
    });
    const BasicExecutionResult result = BasicInterpreter::run(parameters(600, cancellation));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    stopper.join();
    EXPECT_LT(seconds, 10.0);
    EXPECT_TRUE(result.wasCancelled);
    EXPECT_EQ(result.output, "start\n");
    // Unlike a timeout, cancellation sets wasCancelled and adds no diagnostic.
    EXPECT_TRUE(result.diagnostics.empty());
}

} // namespace
