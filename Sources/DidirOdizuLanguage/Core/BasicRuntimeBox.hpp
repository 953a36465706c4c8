#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

#include "Core/BasicGraphicsInputEvent.hpp"

class BasicExecutionCancellation;
class BasicRuntimeEventSession;
class BasicRuntimeTimerDriver;

// What the event box needs of the run-state record. The functions capture the
// record, so the box keeps it alive.
struct BasicRuntimeBoxProgram {
    // Applies one input event to the record and runs the program's handler for
    // it; throws the handler's failure (a BasicLanguageError or another error).
    std::function<void(const BasicGraphicsInputEvent&)> handleGraphicsInput;
    // The record's `programEnded` flag (set by Program.End).
    std::function<bool()> programEnded;
};

// One per run: queues the input of the windows and the run's timer, merges
// mouse moves, bounds the queue, and hands the events one at a time to the
// program on a worker thread with a large stack. It delivers nothing before
// finishStartup, pauses after a failing handler until resumed, and ends for good
// when the program ends or the run is cancelled.
//
// Locks: `stateLock_` may be held while the cancellation flag is read; the timer
// driver's lock is never taken while it is held; no lock is held while a handler
// or `onError` runs. Create with make().
class BasicRuntimeBox : public std::enable_shared_from_this<BasicRuntimeBox> {
public:
    using ErrorHandler = std::function<void(const std::string&)>;

    static constexpr std::size_t maximumPendingGraphicsEvents = 2048;
    static constexpr std::chrono::milliseconds eventWorkerIdleTimeout{250};
    static constexpr const char* queueLabel = "io.orvanta.didirodizu.runtime-events";
    static constexpr const char* workerThreadLabel = "io.orvanta.didirodizu.runtime-events.large-stack";
    // The kernel's (at most 15 bytes) name of the worker thread.
    static constexpr const char* workerThreadName = "orv-events";

    static std::shared_ptr<BasicRuntimeBox> make(BasicRuntimeBoxProgram program,
                                                 std::shared_ptr<BasicRuntimeTimerDriver> timerDriver,
                                                 ErrorHandler onError,
                                                 std::shared_ptr<BasicExecutionCancellation> cancellation);

    // The run's event session: it holds the box through its handlers; the
    // timer driver gets a weak reference to it.
    static std::shared_ptr<BasicRuntimeEventSession>
    makeEventSession(const std::shared_ptr<BasicRuntimeBox>& box, std::function<void(const std::string&)> errorHandler);

    BasicRuntimeBox(const BasicRuntimeBox&) = delete;
    BasicRuntimeBox& operator=(const BasicRuntimeBox&) = delete;
    ~BasicRuntimeBox();

    // Any thread; never waits for the program.
    void dispatch(const BasicGraphicsInputEvent& event);
    // Any thread: deliver events again after a failing handler.
    void resumeAfterFailure();
    // The run's thread, once, after the main program: events may be delivered
    // from now on, or, when `programEnded`, never.
    void finishStartup(bool programEnded);
    // The run's thread or the event worker: no event will be delivered any more.
    void markProgramEnded();

    bool isPausedAfterFailure() const;
    bool isProgramEnded() const;
    // Waits for `programEndedSignal` at most `timeout`; true when it was signalled.
    bool waitForProgramEndedSignal(std::chrono::milliseconds timeout);
    // Returns once every drain scheduled so far has finished. Never call it
    // from an event handler.
    void waitForDrainsToFinish();
    // The keep-alive wait of a run: returns once the run is cancelled or the
    // program has ended, with the box ended and no handler running any more.
    void keepAliveUntilProgramEnds();

    // The events waiting for delivery, oldest first.
    std::vector<BasicGraphicsInputEvent> pendingEvents() const;

    BasicRuntimeTimerDriver& timerDriver() const { return *timerDriver_; }

private:
    BasicRuntimeBox(BasicRuntimeBoxProgram program, std::shared_ptr<BasicRuntimeTimerDriver> timerDriver,
                    ErrorHandler onError, std::shared_ptr<BasicExecutionCancellation> cancellation);

    bool isCancelled() const;
    void appendPendingEventLocked(const BasicGraphicsInputEvent& event);
    void scheduleEventDrain();
    void drainPendingEvents();
    void reportFailure(const std::string& report);

    const BasicRuntimeBoxProgram program_;
    const std::shared_ptr<BasicRuntimeTimerDriver> timerDriver_;
    const ErrorHandler onError_;
    const std::shared_ptr<BasicExecutionCancellation> cancellation_;

    mutable std::mutex stateLock_;
    std::counting_semaphore<> programEndedSignal_{0};
    std::counting_semaphore<> eventWakeSignal_{0};
    bool startupFinished_ = false;
    bool programEnded_ = false;
    std::deque<BasicGraphicsInputEvent> pendingEvents_;
    bool eventDrainScheduled_ = false;
    bool eventWorkerWaitingForInput_ = false;
    bool pausedAfterFailure_ = false;

    // Stands in for a serial queue: drains run one after another, and
    // waitForDrainsToFinish waits out every drain started so far.
    std::mutex drainQueueLock_;
    std::condition_variable drainsChanged_;
    std::size_t drainsInFlight_ = 0;
    std::mutex drainSerialLock_;
};
