#pragma once

#include <memory>
#include <thread>

class BasicRuntimeEventSession;

// The run's repeating `Timer.Tick` source. Ticks go to the event session as
// `timerTick` input, from a timer thread of the run; the first tick comes one
// full interval after the timer is armed. The driver is Inactive, Armed, or
// Suspended after a failing handler; destroying it stops it.
class BasicRuntimeTimerDriver {
public:
    // The label of the timer thread.
    static constexpr const char* threadLabel = "io.orvanta.didirodizu.runtime-timer";

    BasicRuntimeTimerDriver();
    ~BasicRuntimeTimerDriver();
    BasicRuntimeTimerDriver(const BasicRuntimeTimerDriver&) = delete;
    BasicRuntimeTimerDriver& operator=(const BasicRuntimeTimerDriver&) = delete;

    // Disarms, sets the interval (never below 10 ms) and whether ticks are
    // wanted, and arms again when they are, unless suspended after a failure.
    void configure(double intervalMilliseconds, bool active);
    // No ticks are wanted any more.
    void stop();
    // Where ticks go; held weakly.
    void setEventSession(std::weak_ptr<BasicRuntimeEventSession> session);

    // A handler failed: hold ticks back (interval and activity are kept).
    void suspendAfterFailure();
    // Events resumed: re-arm when ticks are still wanted.
    void resumeAfterFailure();

    double configuredIntervalSeconds() const;
    bool configuredActive() const;
    bool suspendedAfterFailure() const;
    bool isArmed() const;

private:
    struct State;
    static void runTimerThread(const std::shared_ptr<State>& state);
    void installTimerLocked();

    // Shared with the timer thread, which may outlive the driver for a moment
    // when the driver is destroyed on that very thread.
    std::shared_ptr<State> state_;
    std::thread thread_;
};
