// Program.GetArgument, Program.Delay and Program.End.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicWaitMeter.hpp"
#include "Library/BasicSmallObjectBuiltins.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Caps a delay at 60 seconds.
constexpr double longestDelayMilliseconds = 60000;
// How often a delay without a delay handler looks at the cancellation flag.
constexpr double cancellationPollSeconds = 0.02;

bool isCancelled(const BasicRuntime& runtime) { return runtime.cancellation && runtime.cancellation->isCancelled(); }

double preciseUptime()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleepUntilDeadlineOrCancel(const BasicRuntime& runtime, double seconds)
{
    // The flag is checked before the deadline is computed, so a run that is already cancelled
    // returns at once without sleeping.
    if (isCancelled(runtime)) return;
    const double deadline = preciseUptime() + seconds;
    for (double now = preciseUptime(); now < deadline; now = preciseUptime()) {
        // Each sleep lasts at most 20 ms, and the last one only as long as the time left. The max
        // with 0 stops the slice from going negative when the clock passes the deadline.
        const double slice = std::min(cancellationPollSeconds, std::max(0.0, deadline - now));
        std::this_thread::sleep_for(std::chrono::duration<double>(slice));
        if (isCancelled(runtime)) return;
    }
}

BasicValue getArgument(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // Arguments are numbered from 1, so index 1 reads programArguments[0]. Zero, negative numbers
    // and indexes past the end give empty text.
    const std::int64_t index = BasicNumberText::saturatingInt64(call.number(0));
    const auto count = static_cast<std::int64_t>(runtime.programArguments.size());
    if (index < 1 || index > count) return BasicValue::text("");
    return BasicValue::text(runtime.programArguments[static_cast<std::size_t>(index - 1)]);
}

BasicValue delay(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    double milliseconds = call.number(0);
    // A delay that is not a number waits not at all.
    if (std::isnan(milliseconds)) milliseconds = 0;
    // For example, -5 becomes 0, 90000 becomes 60000, and 250 stays 250, which waits 0.25 s.
    milliseconds = std::clamp(milliseconds, 0.0, longestDelayMilliseconds);
    const double seconds = milliseconds / 1000;
    // The meter is built before either kind of wait and destroyed after it, so it spans the whole
    // delay.
    const BasicWaitMeter meter(runtime.dispatchExcludedWaitSeconds);
    // A delay handler on the runtime takes over the wait entirely. The thread sleeps here, polling
    // for cancellation, only when no handler is set.
    if (runtime.programDelayHandler) {
        runtime.programDelayHandler(seconds);
    } else {
        sleepUntilDeadlineOrCancel(runtime, seconds);
    }
    return BasicValue();
}

BasicValue end(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    runtime.endProgram();
    return BasicValue();
}

} // namespace

void registerProgramBuiltins(BasicBuiltinTable& table)
{
    table.addMember("Program.GetArgument", getArgument);
    table.addMember("Program.Delay", delay);
    table.addMember("Program.End", end);
}
