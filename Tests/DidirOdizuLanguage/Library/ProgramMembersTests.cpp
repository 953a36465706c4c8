// Program, Timer, Keyboard and PowerInformation members.
#include "Core/BasicRuntimeTimerDriver.hpp"
#include "Foundation/BasicSystemInformation.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed seconds on the steady clock, which is monotonic.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(ProgramMembersTests, GetArgumentIsOneBasedAndEmptyOutOfRange)
{
    // Indexes start at 1 and fractions are truncated, so 2.9 picks the second argument and 0.5
    // picks none. Numeric text such as "2" is converted. NaN, infinity, zero, negatives and
    // indexes past the list give an empty string rather than an error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1", "first"}, {"2.9", "second"}, {"3", ""},       {"0", ""},          {"-1", ""},
        {"0.5", ""},    {"\"nan\"", ""},   {"\"inf\"", ""}, {"\"-1e300\"", ""}, {"\"2\"", "second"},
    };
    for (const auto& [index, expected] : cases) {
        RuntimeRun run;
        run.runtime->programArguments = {"first", "second"};
        run.run("TextWindow.Write(\"[\" + Program.GetArgument(" + index + ") + \"]\")");
        EXPECT_EQ(run.runtime->output, "[" + expected + "]") << index;
    }
    EXPECT_EQ(runProgram("Program.GetArgument()"), "error: Program.GetArgument is missing argument 1.");
    // Text that is not a number is an error, unlike a number that is out of range.
    EXPECT_EQ(runProgram("Program.GetArgument(\"x\")"), "error: Program.GetArgument requires a number; received 'x'.");
}

TEST(ProgramMembersTests, DelayHandsTheClampedWaitToTheDelayHandlerAndExcludesIt)
{
    // Milliseconds become seconds clamped to 0..60: 250 gives 0.25, 120000 and infinity give 60,
    // -5 and NaN give 0, and 0.5 gives 0.0005.
    const std::vector<std::pair<std::string, double>> cases = {{"250", 0.25},  {"-5", 0},       {"120000", 60},
                                                               {"\"nan\"", 0}, {"\"inf\"", 60}, {"0.5", 0.0005}};
    for (const auto& [milliseconds, seconds] : cases) {
        RuntimeRun run;
        std::vector<double> waits;
        run.runtime->programDelayHandler = [&](double wait) {
            waits.push_back(wait);
            // Sleeping 30 ms in the handler lets the test see that the time spent there is added
            // to dispatchExcludedWaitSeconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        };
        run.run("Program.Delay(" + milliseconds + ")");
        ASSERT_EQ(waits.size(), 1u) << milliseconds;
        EXPECT_DOUBLE_EQ(waits[0], seconds) << milliseconds;
        // The wait does not count against the wall-clock limit of the dispatch.
        EXPECT_GE(run.runtime->dispatchExcludedWaitSeconds, 0.02) << milliseconds;
    }
}

TEST(ProgramMembersTests, DelayWaitsOnItsOwnWithoutAHandler)
{
    RuntimeRun run;
    auto start = Clock::now();
    // Both delays clamp to zero, so this run returns almost at once.
    run.run("Program.Delay(-5)\nProgram.Delay(\"nan\")");
    // No wait at all; the ceiling only leaves room for a loaded machine.
    EXPECT_LT(secondsSince(start), 2.0);

    start = Clock::now();
    run.run("Program.Delay(120)");
    EXPECT_GE(secondsSince(start), 0.115);
    EXPECT_GE(run.runtime->dispatchExcludedWaitSeconds, 0.1);
    // Only the single delay statement of this second run is counted, so the earlier run's two
    // statements do not add up.
    EXPECT_EQ(run.runtime->statementsInCurrentDispatch, 1);
}

TEST(ProgramMembersTests, ADelayedRunStopsWithinAFewPollsOfACancel)
{
    RuntimeRun run;
    std::shared_ptr<BasicExecutionCancellation> cancellation = run.runtime->cancellation;
    // The thread shares the cancellation object and cancels 100 ms in, while the program is inside
    // its 10 second delay.
    std::thread canceller([cancellation] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancellation->cancel();
    });
    const auto start = Clock::now();
    run.run("Program.Delay(10000)\nTextWindow.WriteLine(\"after\")");
    // Subtracting the 100 ms before the cancel leaves the time the delay took to notice it.
    const double cancelledAfter = secondsSince(start) - 0.1;
    canceller.join();
    EXPECT_LT(cancelledAfter, 2.0); // far below the 10 seconds of the delay
    // A cancel is not reported as an error, and the statement after the delay never runs.
    EXPECT_EQ(run.errorMessage(), "");
    EXPECT_EQ(run.runtime->output, "");

    // An already cancelled run does not wait at all.
    const auto again = Clock::now();
    // The cancellation stays set after the run, so a direct invoke returns without waiting.
    run.runtime->invoke("Program.Delay", {BasicValue::number(5000)});
    EXPECT_LT(secondsSince(again), 2.0);
}

TEST(ProgramMembersTests, EndStopsTheRemainingStatements)
{
    // Arguments given to End are ignored, and End also stops from inside a loop and an If.
    EXPECT_EQ(runProgram("TextWindow.WriteLine(1)\nProgram.End(\"ignored\", 2)\nTextWindow.WriteLine(2)"), "1\n");
    EXPECT_EQ(runProgram("For i = 1 To 5\n  TextWindow.WriteLine(i)\n  If i = 2 Then\n    Program.End()\n  EndIf\n"
                         "EndFor\nTextWindow.WriteLine(\"x\")"),
              "1\n2\n");
}

TEST(ProgramMembersTests, PauseAndResumeConfigureTheTimerDriver)
{
    RuntimeRun run;
    auto driver = std::make_shared<BasicRuntimeTimerDriver>();
    run.runtime->timerDriver = driver;
    // An interval of 40 ms is handed to the driver as 0.04 seconds. Resume clears the paused flag,
    // but with no Tick handler the driver is not made active.
    run.run("Timer.Interval = 40\nTimer.Resume()");
    EXPECT_FALSE(run.runtime->timerPaused);
    EXPECT_FALSE(driver->configuredActive()); // no tick handler
    EXPECT_DOUBLE_EQ(driver->configuredIntervalSeconds(), 0.04);

    // Once a handler is set, Pause leaves the driver inactive and unarmed, and the interval is
    // kept.
    run.run("Sub OnTick\nEndSub\nTimer.Tick = OnTick\nTimer.Pause()");
    EXPECT_TRUE(run.runtime->timerPaused);
    EXPECT_FALSE(driver->configuredActive());
    EXPECT_FALSE(driver->isArmed());
    EXPECT_EQ(run.runtime->timerIntervalMilliseconds, 40);

    run.run("Timer.RESUME()");
    EXPECT_FALSE(run.runtime->timerPaused);
    EXPECT_TRUE(driver->configuredActive());
    EXPECT_TRUE(driver->isArmed());
    driver->stop();
}

TEST(ProgramMembersTests, KeyboardComparesKeyNamesWithoutCase)
{
    RuntimeRun run;
    // Held keys are stored in lower case and lookups ignore case. The missing-argument error comes
    // after the first line has printed, so both output and error are checked.
    run.runtime->graphicsKeysDown = {"a", "pageup"};
    run.run("TextWindow.WriteLine(Keyboard.IsKeyDown(\"A\") + \" \" + Keyboard.IsKeyDown(\"a\") + \" \" + "
            "Keyboard.IsKeyDown(\"PageUp\") + \" \" + Keyboard.IsKeyDown(\"b\"))\nKeyboard.IsKeyDown()");
    EXPECT_EQ(run.runtime->output, "True True True False\n");
    EXPECT_EQ(run.errorMessage(), "Keyboard.IsKeyDown is missing argument 1.");
}

TEST(ProgramMembersTests, PowerInformationReportsTheRunningLinuxSystem)
{
    RuntimeRun run;
    run.run(R"(
TextWindow.WriteLine(PowerInformation.CompName())
TextWindow.WriteLine(PowerInformation.OSName())
TextWindow.WriteLine(PowerInformation.PhysicalMem() > 0)
TextWindow.WriteLine(PowerInformation.AvailablePhysicalMem())
TextWindow.WriteLine(powerinformation.displayname()))");
    ASSERT_EQ(run.errorMessage(), "");
    // CompName and OSName come from BasicSystemInformation, AvailablePhysicalMem prints 0, and the
    // display name is fixed text.
    const std::string expected = BasicSystemInformation::hostName() + "\nLinux " +
        BasicSystemInformation::operatingSystemVersion() + "\nTrue\n0\nPrimary Display\n";
    EXPECT_EQ(run.runtime->output, expected);
    EXPECT_FALSE(BasicSystemInformation::hostName().empty());
    EXPECT_FALSE(BasicSystemInformation::operatingSystemVersion().empty());
    EXPECT_EQ(run.runtime->output.find("macOS"), std::string::npos);
    // Members not listed fall through to "Unknown method".
    EXPECT_EQ(runProgram("PowerInformation.BatteryLevel()"),
              "error: Unknown method 'PowerInformation.BatteryLevel'. The library may not be implemented yet or its "
              "extension provider did not handle it.");
}

} // namespace
