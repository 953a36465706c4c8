/*
 * Runs a repeating tick schedule on one background thread and posts each tick to the event session
 * as timer-tick input. Every public method takes the State mutex. configure, stop and the failure
 * calls change the schedule only by cancelling or installing the armed source, and each change
 * bumps `generation` and notifies the condition variable so the waiting thread reads the schedule
 * again. The thread starts with the first arming and holds its own shared_ptr to State, so State
 * lives as long as either the driver or the thread. Ticks are sent with the lock released.
 */
#include "Core/BasicRuntimeTimerDriver.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Core/BasicGraphicsInputEvent.hpp"
#include "Core/BasicRuntimeEventSession.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// configure raises any interval below this, and NaN, to 10 ms.
constexpr double minimumIntervalSeconds = 0.01;
// Far beyond any interval a program can set; keeps the clock arithmetic finite.
constexpr double maximumIntervalSeconds = 1e8;

} // namespace

struct BasicRuntimeTimerDriver::State {
    std::mutex lock;
    std::condition_variable changed;
    double configuredInterval = 1.0;
    bool configuredActive = false;
    bool suspendedAfterFailure = false;
    std::weak_ptr<BasicRuntimeEventSession> eventSession;

    // The armed source: a schedule the timer thread follows.
    bool armed = false;
    std::uint64_t generation = 0;
    Clock::time_point nextFire{};
    Clock::duration period{};

    bool threadStarted = false;
    bool shutdown = false;

    // The caller must hold `lock`. Bumping `generation` wakes a thread that is waiting on the old
    // schedule, so it notices the change even if it is armed again at once. Does nothing when
    // already disarmed.
    void cancelSourceLocked()
    {
        if (!armed) return;
        armed = false;
        ++generation;
        changed.notify_all();
    }
};

BasicRuntimeTimerDriver::BasicRuntimeTimerDriver() : state_(std::make_shared<State>()) { }

// `shutdown` is set under the lock, so the thread leaves its loop at its next wake-up, after any
// tick it is sending.
BasicRuntimeTimerDriver::~BasicRuntimeTimerDriver()
{
    {
        std::lock_guard guard(state_->lock);
        state_->shutdown = true;
        state_->cancelSourceLocked();
        state_->changed.notify_all();
    }
    if (!thread_.joinable()) return;
    // The last owner may let go of the driver from inside a tick.
    if (thread_.get_id() == std::this_thread::get_id()) {
        // A thread cannot join itself. The detached thread keeps its own reference to State and
        // ends when it next checks `shutdown`.
        thread_.detach();
    } else {
        thread_.join();
    }
}

void BasicRuntimeTimerDriver::configure(double intervalMilliseconds, bool active)
{
    std::lock_guard guard(state_->lock);
    State& state = *state_;
    state.cancelSourceLocked();
    double seconds = intervalMilliseconds / 1000.0;
    // For example, 5 ms gives 0.005 s, which is raised to 0.01. Negative values and NaN also
    // become 0.01, and infinity is capped at 1e8 s by the next line.
    if (std::isnan(seconds) || seconds < minimumIntervalSeconds) seconds = minimumIntervalSeconds;
    state.configuredInterval = std::min(seconds, maximumIntervalSeconds);
    state.configuredActive = active;
    // While suspended, only the interval and activity are stored; resumeAfterFailure arms later if
    // ticks are still wanted.
    if (active && !state.suspendedAfterFailure) installTimerLocked();
}

void BasicRuntimeTimerDriver::stop()
{
    std::lock_guard guard(state_->lock);
    state_->configuredActive = false;
    state_->cancelSourceLocked();
}

void BasicRuntimeTimerDriver::setEventSession(std::weak_ptr<BasicRuntimeEventSession> session)
{
    std::lock_guard guard(state_->lock);
    state_->eventSession = std::move(session);
}

void BasicRuntimeTimerDriver::suspendAfterFailure()
{
    std::lock_guard guard(state_->lock);
    state_->suspendedAfterFailure = true;
    state_->cancelSourceLocked();
}

void BasicRuntimeTimerDriver::resumeAfterFailure()
{
    std::lock_guard guard(state_->lock);
    if (!state_->suspendedAfterFailure) return;
    state_->suspendedAfterFailure = false;
    // Arming again starts a fresh full interval from now, not the old schedule.
    if (state_->configuredActive && !state_->armed) installTimerLocked();
}

double BasicRuntimeTimerDriver::configuredIntervalSeconds() const
{
    std::lock_guard guard(state_->lock);
    return state_->configuredInterval;
}

bool BasicRuntimeTimerDriver::configuredActive() const
{
    std::lock_guard guard(state_->lock);
    return state_->configuredActive;
}

bool BasicRuntimeTimerDriver::suspendedAfterFailure() const
{
    std::lock_guard guard(state_->lock);
    return state_->suspendedAfterFailure;
}

bool BasicRuntimeTimerDriver::isArmed() const
{
    std::lock_guard guard(state_->lock);
    return state_->armed;
}

// The caller must hold the lock. Does nothing after shutdown. The first fire is one full period
// from now, and the generation bump tells a waiting thread to drop its old deadline.
void BasicRuntimeTimerDriver::installTimerLocked()
{
    State& state = *state_;
    if (state.shutdown) return;
    state.period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(state.configuredInterval));
    state.nextFire = Clock::now() + state.period;
    state.armed = true;
    ++state.generation;
    if (!state.threadStarted) {
        state.threadStarted = true;
        // `threadStarted` makes sure `thread_` is assigned only once. The lambda copies `state_`,
        // and that copy is the thread's share of State.
        thread_ = std::thread([shared = state_] { runTimerThread(shared); });
    }
    state.changed.notify_all();
}

void BasicRuntimeTimerDriver::runTimerThread(const std::shared_ptr<State>& shared)
{
    pthread_setname_np(pthread_self(), "orv-timer");
    State& state = *shared;
    std::unique_lock lock(state.lock);
    while (!state.shutdown) {
        if (!state.armed) {
            state.changed.wait(lock);
            continue;
        }
        const std::uint64_t generation = state.generation;
        const Clock::time_point fire = state.nextFire;
        // A true result means shutdown, disarming or re-arming (a new generation). The loop then
        // starts over and reads the state again. A false result means the fire time passed with no
        // change.
        const bool rescheduled = state.changed.wait_until(
            lock, fire, [&] { return state.shutdown || !state.armed || state.generation != generation; });
        if (rescheduled) continue;

        // Repeat on the original schedule; ticks missed while late are merged into this one.
        const Clock::time_point now = Clock::now();
        Clock::time_point next = fire + state.period;
        // Example: with a period of 100 ms, fire at 1000 and now at 1350, next is 1100, which is
        // not after now. (1350−1100)/100 is 2 by integer duration division, plus 1 makes 3, so
        // next becomes 1400.
        if (next <= now) next += state.period * ((now - next) / state.period + 1);
        state.nextFire = next;

        // The weak session is locked while the mutex is held. If the session is gone, the tick is
        // dropped but the schedule keeps running.
        std::shared_ptr<BasicRuntimeEventSession> session = state.eventSession.lock();
        // The mutex is released before sending, so the tick's handling can call configure, stop or
        // the failure methods without deadlocking.
        lock.unlock();
        if (session) session->send(BasicGraphicsInputEvent::timerTick());
        // Letting go of the session here may end the run's objects, this driver included.
        session.reset();
        lock.lock();
    }
}
