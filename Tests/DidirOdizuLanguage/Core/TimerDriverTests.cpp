/*
 * Exercises the timer driver that turns an armed interval into timer-tick events delivered through
 * an event session. A TickRecorder session timestamps each tick under a mutex and wakes waiters,
 * so tests can compare arrival times with the moment the driver was configured or resumed. Tests
 * cover interval clamping, the first tick waiting one whole interval, stopping, suspension, weak
 * ownership of the session, destruction from inside a tick, and a full box whose failing tick
 * handler pauses ticks until the session resumes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicGraphicsInputEvent.hpp"
#include "Core/BasicRuntimeBox.hpp"
#include "Core/BasicRuntimeEventSession.hpp"
#include "Core/BasicRuntimeTimerDriver.hpp"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Records when ticks arrive through an event session.
class TickRecorder {
public:
    // Ticks arrive through the session's first callback; the other three callbacks are left null.
    // The lambda captures this, so the recorder must outlive every session it makes and any driver
    // still ticking into it.
    std::shared_ptr<BasicRuntimeEventSession> makeSession()
    {
        return std::make_shared<BasicRuntimeEventSession>(
            [this](const BasicGraphicsInputEvent& event) {
                // Every event the driver sends must be the plain timer tick; any other event fails
                // the test from whichever thread delivers it.
                EXPECT_EQ(event, BasicGraphicsInputEvent::timerTick());
                std::lock_guard lock(mutex_);
                ticks_.push_back(Clock::now());
                changed_.notify_all();
            },
            nullptr, nullptr, nullptr);
    }
    // Returns false if fewer than count ticks arrived before the timeout, so callers can ASSERT
    // instead of hanging; the predicate also counts ticks recorded before the wait began.
    bool waitForTicks(std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return ticks_.size() >= count; });
    }
    // Returns a copy taken under the lock, so callers can index it while further ticks keep
    // arriving.
    std::vector<Clock::time_point> ticks()
    {
        std::lock_guard lock(mutex_);
        return ticks_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Clock::time_point> ticks_;
};

TEST(TimerDriverTests, TheFirstTickComesOneIntervalAfterArming)
{
    TickRecorder recorder;
    auto session = recorder.makeSession();
    BasicRuntimeTimerDriver driver;
    driver.setEventSession(session);
    const auto armedAt = Clock::now();
    driver.configure(150, true);
    ASSERT_TRUE(recorder.waitForTicks(2));
    const auto ticks = recorder.ticks();
    // The 2 ms slack below the 150 ms interval allows for clock rounding; the 1 s upper bound
    // catches a first tick that waited far too long.
    EXPECT_GE(ticks[0] - armedAt, 148ms);
    EXPECT_LT(ticks[0] - armedAt, 1s);
    EXPECT_GE(ticks[1] - ticks[0], 100ms); // repeats on its schedule
    driver.stop();
}

TEST(TimerDriverTests, IntervalsBelowTenMillisecondsTickEveryTenAndBadValuesAreClamped)
{
    struct Case {
        double milliseconds;
        double seconds;
    };
    // Each pair maps a requested interval in milliseconds to the stored seconds: 5, 0, -100 and
    // NaN all become the 10 ms floor of 0.01 s, 1000 ms becomes exactly 1.0 s, and infinity is
    // capped at 1e8 s.
    const std::vector<Case> cases = {
        {5, 0.01},    {0, 0.01},
        {-100, 0.01}, {std::numeric_limits<double>::quiet_NaN(), 0.01},
        {1000, 1.0},  {std::numeric_limits<double>::infinity(), 1e8},
    };
    BasicRuntimeTimerDriver driver;
    for (const auto& c : cases) {
        // Configuring inactive only records the interval, so this loop needs no session.
        driver.configure(c.milliseconds, false);
        // The streamed value names the failing case when the check fails.
        EXPECT_DOUBLE_EQ(driver.configuredIntervalSeconds(), c.seconds) << c.milliseconds;
    }

    TickRecorder recorder;
    auto session = recorder.makeSession();
    driver.setEventSession(session);
    const auto started = Clock::now();
    // Requesting 5 ms once a recorder is attached checks that the 10 ms floor governs real
    // ticking, not just the reported value.
    driver.configure(5, true);
    ASSERT_TRUE(recorder.waitForTicks(6));
    driver.stop();
    const auto ticks = recorder.ticks();
    // A tick is never early, so the sixth comes at least six intervals of 10 ms after the start
    // (measured from the start: a late first tick may be followed closely by the second).
    EXPECT_GE(ticks[5] - started, 55ms);
}

TEST(TimerDriverTests, InactiveStoppedAndSuspendedTimersDoNotTick)
{
    TickRecorder recorder;
    auto session = recorder.makeSession();
    BasicRuntimeTimerDriver driver;
    driver.setEventSession(session);

    // An inactive configuration must leave the driver unarmed; 60 ms is six 10 ms intervals in
    // which no tick may appear.
    driver.configure(10, false);
    EXPECT_FALSE(driver.isArmed());
    std::this_thread::sleep_for(60ms);
    EXPECT_TRUE(recorder.ticks().empty());

    driver.configure(10, true);
    ASSERT_TRUE(recorder.waitForTicks(1));
    driver.stop();
    // stop clears the configured active flag itself, not only the armed state.
    EXPECT_FALSE(driver.configuredActive());
    std::this_thread::sleep_for(200ms); // a tick already on its way may still arrive
    // The baseline is taken after the grace period, so only ticks arriving later count against
    // stop.
    const std::size_t afterStop = recorder.ticks().size();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(recorder.ticks().size(), afterStop);

    // Suspended: a new configuration is only remembered until resumed.
    driver.suspendAfterFailure();
    // While suspended, configure stores the new interval and active flag but does not arm.
    driver.configure(30, true);
    EXPECT_FALSE(driver.isArmed());
    EXPECT_TRUE(driver.configuredActive());
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(recorder.ticks().size(), afterStop);
    const auto resumedAt = Clock::now();
    // Resuming arms the remembered 30 ms configuration; the first tick must come a full interval
    // after the resume, checked with 2 ms slack at 28 ms.
    driver.resumeAfterFailure();
    EXPECT_TRUE(driver.isArmed());
    ASSERT_TRUE(recorder.waitForTicks(afterStop + 1));
    EXPECT_GE(recorder.ticks()[afterStop] - resumedAt, 28ms);
    driver.stop();
}

TEST(TimerDriverTests, TicksStopWhenTheDriverOrTheSessionGoesAway)
{
    TickRecorder recorder;
    auto session = recorder.makeSession();
    {
        // The driver lives only in this block; its destructor must end the repeating 10 ms timer,
        // since the session and recorder outlive it.
        BasicRuntimeTimerDriver driver;
        driver.setEventSession(session);
        driver.configure(10, true);
        ASSERT_TRUE(recorder.waitForTicks(1));
    }
    const std::size_t afterDestruction = recorder.ticks().size();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recorder.ticks().size(), afterDestruction);

    // The driver holds its session weakly.
    BasicRuntimeTimerDriver driver;
    std::weak_ptr<BasicRuntimeEventSession> weakSession = session;
    driver.setEventSession(session);
    driver.configure(10, true);
    // Dropping the test's only strong reference must free the session, which holds only if the
    // driver keeps no owning pointer to it.
    session.reset();
    // A tick in progress may hold the session for a moment.
    for (int wait = 0; wait < 200 && !weakSession.expired(); ++wait) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(weakSession.expired());
    std::this_thread::sleep_for(50ms);
    // The driver is still armed here, yet no ticks may reach the recorder once the session is
    // gone.
    EXPECT_EQ(recorder.ticks().size(), afterDestruction);
}

TEST(TimerDriverTests, ReleasingTheLastOwnerFromInsideATickDoesNotDeadlock)
{
    // The session owns the driver (as a run's session owns its box, which owns the driver).
    auto driver = std::make_shared<BasicRuntimeTimerDriver>();
    std::weak_ptr<BasicRuntimeTimerDriver> weakDriver = driver;
    std::mutex mutex;
    std::condition_variable changed;
    bool inTick = false;
    bool letGo = false;
    // The capture owned = driver copies the shared pointer into the callback, so the session keeps
    // the driver alive; the callback then blocks until letGo so the test decides when the tick
    // finishes.
    auto session = std::make_shared<BasicRuntimeEventSession>(
        [&, owned = driver](const BasicGraphicsInputEvent&) {
            std::unique_lock lock(mutex);
            inTick = true;
            changed.notify_all();
            changed.wait(lock, [&] { return letGo; });
        },
        nullptr, nullptr, nullptr);
    driver->setEventSession(session);
    driver->configure(10, true);
    // After this reset only the session's callback owns the driver.
    driver.reset();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return inTick; }));
    }
    session.reset(); // the tick now holds the last reference
    {
        std::lock_guard lock(mutex);
        // Letting the callback return releases the last session reference, which destroys the
        // driver from within its own tick delivery.
        letGo = true;
        changed.notify_all();
    }
    // Waits up to 2.5 s; a deadlock in that teardown would leave the driver alive and fail the
    // check.
    for (int wait = 0; wait < 500 && !weakDriver.expired(); ++wait) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(weakDriver.expired());
}

TEST(TimerDriverTests, AFailingTickHandlerSuspendsTicksUntilEventsResume)
{
    struct Program {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Clock::time_point> ticks;
        bool fail = true;
    } program;
    // The first hook receives every event, recording it and throwing while fail is set; that throw
    // drives the session into its paused-after-failure state.
    BasicRuntimeBoxProgram hooks{[&](const BasicGraphicsInputEvent&) {
                                     std::lock_guard lock(program.mutex);
                                     program.ticks.push_back(Clock::now());
                                     program.changed.notify_all();
                                     if (program.fail) throw std::runtime_error("Tick failed.");
                                 },
                                 [] { return false; }};
    auto driver = std::make_shared<BasicRuntimeTimerDriver>();
    auto cancellation = std::make_shared<BasicExecutionCancellation>();
    // No setEventSession call appears here: the test relies on the box handing the driver the
    // session that makeEventSession creates.
    auto box = BasicRuntimeBox::make(hooks, driver, nullptr, cancellation);
    auto session = BasicRuntimeBox::makeEventSession(box, nullptr);
    box->finishStartup(false);
    driver->configure(40, true);

    auto waitForTicks = [&](std::size_t count) {
        std::unique_lock lock(program.mutex);
        return program.changed.wait_for(lock, 5s, [&] { return program.ticks.size() >= count; });
    };
    ASSERT_TRUE(waitForTicks(1));
    // Pausing follows the throw asynchronously, so this polls up to 2.5 s.
    for (int wait = 0; wait < 500 && !session->isPausedAfterFailure(); ++wait) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(session->isPausedAfterFailure());
    // The failure suspends the driver but keeps its configuration active, so resuming can rearm
    // it.
    EXPECT_TRUE(driver->suspendedAfterFailure());
    EXPECT_TRUE(driver->configuredActive());
    // Three 40 ms intervals pass in which a suspended driver must deliver nothing.
    std::this_thread::sleep_for(120ms);
    {
        std::lock_guard lock(program.mutex);
        EXPECT_EQ(program.ticks.size(), 1u);
        // Clearing fail before resuming lets the next tick succeed.
        program.fail = false;
    }

    const auto resumedAt = Clock::now();
    session->resumeAfterFailure();
    ASSERT_TRUE(waitForTicks(2));
    {
        std::lock_guard lock(program.mutex);
        // The resumed timer waits a fresh 40 ms interval, checked with 2 ms slack.
        EXPECT_GE(program.ticks[1] - resumedAt, 38ms);
    }
    // Cancelling and draining shut the box down; afterwards the driver must no longer be
    // configured active.
    cancellation->cancel();
    box->waitForDrainsToFinish();
    box->keepAliveUntilProgramEnds();
    EXPECT_FALSE(driver->configuredActive());
}

} // namespace
