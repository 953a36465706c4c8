#pragma once
// The clock a run's time limit is measured on, and the meter of waits that do not count
// against it (input, Program.Delay, the debugger, marked bounded waits of providers).
#include <algorithm>

#include <time.h>

struct BasicUptimeClock {
    BasicUptimeClock() = delete;

    // Seconds of system uptime. The coarse clock costs a few nanoseconds and ticks every few
    // milliseconds, well below the shortest wall-clock limit of 10 milliseconds.
    static double seconds() noexcept
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
};

// Adds the time from its construction to its destruction to `total`.
class BasicWaitMeter {
public:
    explicit BasicWaitMeter(double& total) noexcept : total_(total), started_(BasicUptimeClock::seconds()) { }
    ~BasicWaitMeter() { total_ += std::max(0.0, BasicUptimeClock::seconds() - started_); }
    BasicWaitMeter(const BasicWaitMeter&) = delete;
    BasicWaitMeter& operator=(const BasicWaitMeter&) = delete;

private:
    double& total_;
    double started_;
};
