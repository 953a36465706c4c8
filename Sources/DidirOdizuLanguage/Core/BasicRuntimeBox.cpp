/*
 * Queues graphics input under stateLock_ and hands the events, one at a time, to
 * program_.handleGraphicsInput on a detached worker thread that holds no lock while the handler
 * runs. dispatch appends an event and then either starts a worker through scheduleEventDrain or
 * wakes an idle one through eventWakeSignal_. An idle worker waits eventWorkerIdleTimeout for more
 * input before it exits. A throwing handler pauses delivery, empties the queue, suspends the timer
 * driver and reports through onError_ until resumeAfterFailure. Nothing is delivered before
 * finishStartup; markProgramEnded or cancellation stops delivery for good, and
 * keepAliveUntilProgramEnds waits for that end and for every counted drain.
 */
#include "Core/BasicRuntimeBox.hpp"

#include <cstdio>
#include <exception>
#include <utility>

#include "Core/BasicDiagnostic.hpp"
#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicLanguageError.hpp"
#include "Core/BasicRuntimeEventSession.hpp"
#include "Core/BasicRuntimeTimerDriver.hpp"
#include "Foundation/BasicDetachedThread.hpp"

namespace {

// Appended to every failure report so the message also says how to continue.
constexpr const char* pausedSuffix =
    "\nEvents are paused. Choose Resume Events to continue, or Stop and Run to restart.";

// The report of a failing handler, for the exception being handled.
std::string failureReport()
{
    // A bare rethrow of the exception being handled, so this must only be called from inside a
    // catch block. Each catch arm picks the wording for one kind of failure.
    try {
        throw;
    } catch (const BasicLanguageError& error) {
        return "Error in GraphicsWindow event handler:\n" + BasicDiagnostic::fromError(error).description() +
            pausedSuffix;
    } catch (const std::exception& error) {
        return std::string("GraphicsWindow event error: ") + error.what() + pausedSuffix;
    } catch (...) {
        return std::string("GraphicsWindow event error: The event handler failed with an unknown error.") +
            pausedSuffix;
    }
}

} // namespace

std::shared_ptr<BasicRuntimeBox> BasicRuntimeBox::make(BasicRuntimeBoxProgram program,
                                                       std::shared_ptr<BasicRuntimeTimerDriver> timerDriver,
                                                       ErrorHandler onError,
                                                       std::shared_ptr<BasicExecutionCancellation> cancellation)
{
    // The constructor is private so that every box is owned by a shared_ptr; otherwise
    // weak_from_this in scheduleEventDrain would be empty and every worker would exit at once.
    return std::shared_ptr<BasicRuntimeBox>(
        new BasicRuntimeBox(std::move(program), std::move(timerDriver), std::move(onError), std::move(cancellation)));
}

std::shared_ptr<BasicRuntimeEventSession>
BasicRuntimeBox::makeEventSession(const std::shared_ptr<BasicRuntimeBox>& box,
                                  std::function<void(const std::string&)> errorHandler)
{
    // Each lambda holds the box by shared_ptr, so the session keeps the box alive for as long as
    // the session lives.
    auto session = std::make_shared<BasicRuntimeEventSession>(
        [box](const BasicGraphicsInputEvent& event) { box->dispatch(event); }, [box] { box->resumeAfterFailure(); },
        [box] { return box->isPausedAfterFailure(); }, std::move(errorHandler));
    box->timerDriver_->setEventSession(session);
    return session;
}

BasicRuntimeBox::BasicRuntimeBox(BasicRuntimeBoxProgram program, std::shared_ptr<BasicRuntimeTimerDriver> timerDriver,
                                 ErrorHandler onError, std::shared_ptr<BasicExecutionCancellation> cancellation)
    : program_(std::move(program)),
      timerDriver_(timerDriver ? std::move(timerDriver) : std::make_shared<BasicRuntimeTimerDriver>()),
      onError_(std::move(onError)),
      cancellation_(cancellation ? std::move(cancellation) : std::make_shared<BasicExecutionCancellation>())
{
}

BasicRuntimeBox::~BasicRuntimeBox() = default;

bool BasicRuntimeBox::isCancelled() const { return cancellation_->isCancelled(); }

void BasicRuntimeBox::dispatch(const BasicGraphicsInputEvent& event)
{
    // The cancellation flag is read before the lock is taken. Events that arrive before startup is
    // finished stay queued, and finishStartup starts their drain.
    if (isCancelled()) return;
    std::unique_lock lock(stateLock_);
    if (programEnded_ || pausedAfterFailure_) return;
    appendPendingEventLocked(event);
    if (!startupFinished_) return;
    if (!eventDrainScheduled_) {
        eventDrainScheduled_ = true;
        // The flag is cleared under the lock before the wake or start happens outside it, so a
        // burst of events wakes a waiting worker only once.
        eventWorkerWaitingForInput_ = false;
        lock.unlock();
        scheduleEventDrain();
    } else if (eventWorkerWaitingForInput_) {
        eventWorkerWaitingForInput_ = false;
        lock.unlock();
        eventWakeSignal_.release();
    }
}

void BasicRuntimeBox::appendPendingEventLocked(const BasicGraphicsInputEvent& event)
{
    // A burst of mouse moves costs one slot: only the latest position matters.
    if (event.isMouseMove() && !pendingEvents_.empty() && pendingEvents_.back().isMouseMove()) {
        pendingEvents_.back() = event;
        return;
    }
    // A full queue drops its oldest mouse move, or else its oldest event, so the size stays at the
    // maximum. For example, with 2048 queued clicks, a new key event drops the first click.
    if (pendingEvents_.size() >= maximumPendingGraphicsEvents) {
        auto oldestMove = pendingEvents_.begin();
        while (oldestMove != pendingEvents_.end() && !oldestMove->isMouseMove()) ++oldestMove;
        pendingEvents_.erase(oldestMove != pendingEvents_.end() ? oldestMove : pendingEvents_.begin());
    }
    pendingEvents_.push_back(event);
}

void BasicRuntimeBox::scheduleEventDrain()
{
    {
        std::lock_guard guard(drainQueueLock_);
        // Counted before the thread starts, and finishDrain undoes it on both paths, so
        // waitForDrainsToFinish also waits out a drain that is still being launched.
        ++drainsInFlight_;
    }
    auto finishDrain = [](BasicRuntimeBox& box) {
        std::lock_guard guard(box.drainQueueLock_);
        --box.drainsInFlight_;
        box.drainsChanged_.notify_all();
    };
    std::weak_ptr<BasicRuntimeBox> weakBox = weak_from_this();
    const bool started =
        BasicDetachedThread::start(workerThreadName, BasicDetachedThread::largeStackSize, [weakBox, finishDrain] {
            // The worker holds only a weak reference, so a detached thread never keeps the box
            // alive; if the box is already gone, there is no counter left to update.
            std::shared_ptr<BasicRuntimeBox> box = weakBox.lock();
            if (!box) return;
            {
                // drainSerialLock_ makes drains run one after another, even if a new one is
                // scheduled while an old worker is still finishing.
                std::lock_guard serial(box->drainSerialLock_);
                box->drainPendingEvents();
            }
            finishDrain(*box);
        });
    if (started) return;
    // The events stay pending; the next event tries to start a worker again.
    std::fprintf(stderr, "io.orvanta [%s] The thread %s could not be started.\n", queueLabel, workerThreadLabel);
    {
        std::lock_guard lock(stateLock_);
        eventDrainScheduled_ = false;
        eventWorkerWaitingForInput_ = false;
    }
    finishDrain(*this);
}

void BasicRuntimeBox::drainPendingEvents()
{
    std::unique_lock lock(stateLock_);
    for (;;) {
        if (programEnded_ || isCancelled()) {
            pendingEvents_.clear();
            eventDrainScheduled_ = false;
            eventWorkerWaitingForInput_ = false;
            lock.unlock();
            // The timer is stopped only after unlocking, because the timer driver's lock must
            // never be taken while stateLock_ is held.
            timerDriver_->stop();
            return;
        }
        if (pausedAfterFailure_) {
            pendingEvents_.clear();
            eventDrainScheduled_ = false;
            return;
        }
        if (!pendingEvents_.empty()) {
            BasicGraphicsInputEvent event = std::move(pendingEvents_.front());
            pendingEvents_.pop_front();
            lock.unlock();
            std::string report;
            bool failed = false;
            try {
                program_.handleGraphicsInput(event);
            } catch (...) {
                failed = true;
                report = failureReport();
            }
            if (!failed) {
                // The programEnded callback is consulted only after a handler succeeds, so a
                // handler that ends the program stops all further delivery.
                if (program_.programEnded && program_.programEnded()) markProgramEnded();
            } else {
                reportFailure(report);
            }
            lock.lock();
            continue;
        }
        eventWorkerWaitingForInput_ = true;
        lock.unlock();
        (void)eventWakeSignal_.try_acquire_for(eventWorkerIdleTimeout);
        lock.lock();
        eventWorkerWaitingForInput_ = false;
        // End, cancellation and pause are re-checked first, so the loop's top branches do the
        // cleanup.
        if (programEnded_ || isCancelled() || pausedAfterFailure_) continue;
        if (pendingEvents_.empty()) {
            eventDrainScheduled_ = false;
            return;
        }
    }
}

void BasicRuntimeBox::reportFailure(const std::string& report)
{
    {
        std::lock_guard lock(stateLock_);
        // Setting the pause under the lock makes dispatch drop new events until
        // resumeAfterFailure; the timer and onError_ run outside the lock.
        pausedAfterFailure_ = true;
        pendingEvents_.clear();
    }
    timerDriver_->suspendAfterFailure();
    if (onError_) onError_(report);
}

void BasicRuntimeBox::finishStartup(bool programEnded)
{
    bool planDrain = false;
    bool planWake = false;
    {
        // Decisions are made under the lock, while starting a worker or releasing signals happens
        // after it is released.
        std::lock_guard lock(stateLock_);
        startupFinished_ = true;
        if (programEnded || isCancelled()) programEnded_ = true;
        if (programEnded_) {
            pendingEvents_.clear();
            eventWorkerWaitingForInput_ = false;
            planWake = true;
        } else if (!pendingEvents_.empty() && !eventDrainScheduled_) {
            eventDrainScheduled_ = true;
            planDrain = true;
        } else if (eventDrainScheduled_ && eventWorkerWaitingForInput_) {
            eventWorkerWaitingForInput_ = false;
            planWake = true;
        }
    }
    // Only an explicit program end releases the end signal here; cancellation alone is noticed by
    // the polling in keepAliveUntilProgramEnds.
    if (programEnded) programEndedSignal_.release();
    if (planDrain) {
        scheduleEventDrain();
    } else if (planWake) {
        eventWakeSignal_.release();
    }
    if (programEnded) timerDriver_->stop();
}

void BasicRuntimeBox::markProgramEnded()
{
    bool wasEnded = false;
    bool workerWasWaiting = false;
    {
        std::lock_guard lock(stateLock_);
        wasEnded = programEnded_;
        workerWasWaiting = eventWorkerWaitingForInput_;
        programEnded_ = true;
        pendingEvents_.clear();
        eventWorkerWaitingForInput_ = false;
    }
    // The first end wakes both the keep-alive waiter and an idle worker. A repeated call only
    // wakes a worker that is still waiting.
    if (!wasEnded) {
        programEndedSignal_.release();
        eventWakeSignal_.release();
    } else if (workerWasWaiting) {
        eventWakeSignal_.release();
    }
}

void BasicRuntimeBox::resumeAfterFailure()
{
    bool planDrain = false;
    bool planWake = false;
    {
        std::lock_guard lock(stateLock_);
        // Ignored unless delivery is paused and the run is still live. A drain starts only once
        // startup is finished and events are queued.
        if (!pausedAfterFailure_ || programEnded_ || isCancelled()) return;
        pausedAfterFailure_ = false;
        if (startupFinished_ && !pendingEvents_.empty() && !eventDrainScheduled_) {
            eventDrainScheduled_ = true;
            planDrain = true;
        } else if (eventDrainScheduled_ && eventWorkerWaitingForInput_) {
            eventWorkerWaitingForInput_ = false;
            planWake = true;
        }
    }
    timerDriver_->resumeAfterFailure();
    if (planDrain) {
        scheduleEventDrain();
    } else if (planWake) {
        eventWakeSignal_.release();
    }
}

bool BasicRuntimeBox::isPausedAfterFailure() const
{
    std::lock_guard lock(stateLock_);
    return pausedAfterFailure_;
}

bool BasicRuntimeBox::isProgramEnded() const
{
    std::lock_guard lock(stateLock_);
    return programEnded_;
}

bool BasicRuntimeBox::waitForProgramEndedSignal(std::chrono::milliseconds timeout)
{
    // A successful wait consumes the permit, so a second wait after one end signal times out.
    return programEndedSignal_.try_acquire_for(timeout);
}

void BasicRuntimeBox::waitForDrainsToFinish()
{
    std::unique_lock guard(drainQueueLock_);
    // A handler's own drain is counted here, so calling this from a handler would wait forever.
    drainsChanged_.wait(guard, [this] { return drainsInFlight_ == 0; });
}

void BasicRuntimeBox::keepAliveUntilProgramEnds()
{
    // Polls every 50 ms because cancellation does not release programEndedSignal_. Marking the end
    // afterwards guarantees that nothing more is delivered before the drains are awaited.
    while (!isCancelled() && !isProgramEnded()) {
        (void)waitForProgramEndedSignal(std::chrono::milliseconds(50));
    }
    markProgramEnded();
    waitForDrainsToFinish();
}

std::vector<BasicGraphicsInputEvent> BasicRuntimeBox::pendingEvents() const
{
    std::lock_guard lock(stateLock_);
    // A copy made under the lock, so callers get a consistent snapshot.
    return {pendingEvents_.begin(), pendingEvents_.end()};
}
