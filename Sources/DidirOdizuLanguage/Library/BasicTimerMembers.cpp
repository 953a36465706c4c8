// Timer.Pause and Timer.Resume.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Core/BasicRuntimeTimerDriver.hpp"
#include "Library/BasicSmallObjectBuiltins.hpp"

namespace {

BasicValue pause(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    runtime.timerPaused = true;
    // The interval is kept and the driver is switched off. With no driver attached, only the flag
    // changes.
    if (runtime.timerDriver) runtime.timerDriver->configure(runtime.timerIntervalMilliseconds, false);
    return BasicValue();
}

BasicValue resume(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    runtime.timerPaused = false;
    // The driver restarts only if a "tick" handler is registered. Without one, the timer stays
    // idle even though timerPaused is now false.
    const bool hasTickHandler = runtime.graphicsEventHandlers.count("tick") > 0;
    if (runtime.timerDriver) runtime.timerDriver->configure(runtime.timerIntervalMilliseconds, hasTickHandler);
    return BasicValue();
}

} // namespace

void registerTimerBuiltins(BasicBuiltinTable& table)
{
    table.addMember("Timer.Pause", pause);
    table.addMember("Timer.Resume", resume);
}
