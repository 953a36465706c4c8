/*
 * Implements the debugger's gate and controls. The debugger-side calls change the paused, stop and
 * step state under the mutex and wake the runtime thread through the condition variable. On every
 * statement, gate decides whether to refresh the snapshot and pause. Lock-free passes written by
 * passesQuietly go under an odd/even sequence count, and absorbQuietPassesLocked folds them into
 * the snapshot before any reader copies it. Each state change recomputes attention_, and each
 * breakpoint edit rebuilds the bit filter, so the lock-free path knows when it must take the lock.
 */
#include "Core/BasicDebugSession.hpp"

#include <algorithm>
#include <utility>

BasicDebugSession::BasicDebugSession(const std::vector<BasicDebugBreakpoint>& breakpoints)
{
    // Breakpoints are grouped by line, and a duplicate name on one line collapses into the set.
    // The filter is built before the first statement so that passesQuietly can see them.
    for (const auto& breakpoint : breakpoints) breakpoints_[breakpoint.line].insert(breakpoint.sourceName);
    updateBreakpointFilterLocked();
}

void BasicDebugSession::absorbQuietPassesLocked() const
{
    for (;;) {
        // A count equal to absorbedSequence_ means nothing was written since the last fold.
        const std::uint64_t before = quietSequence_.load(std::memory_order_acquire);
        if (before == absorbedSequence_) return;
        // An odd count means the runtime thread is in the middle of a write, so the reader spins
        // until it ends.
        if (before % 2 != 0) continue;
        const int line = quietLine_.load(std::memory_order_relaxed);
        const int column = quietColumn_.load(std::memory_order_relaxed);
        const std::int64_t executed = quietExecutedStatements_.load(std::memory_order_relaxed);
        // The fence orders the three relaxed loads before the count is read again. If the count
        // changed, a write overlapped and the values may be mixed, so the read is retried.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (quietSequence_.load(std::memory_order_relaxed) != before) continue;
        // The pass is marked absorbed even without a snapshot, so it is never folded in later.
        absorbedSequence_ = before;
        if (!latestSnapshot_) return;
        latestSnapshot_->location.line = line;
        latestSnapshot_->location.column = column;
        latestSnapshot_->executedStatements = executed;
        // Only the location and the count moved, so the variables, call stack and loop now belong
        // to an earlier statement.
        snapshotDetailsStale_ = true;
        return;
    }
}

void BasicDebugSession::updateAttentionLocked()
{
    // A missing snapshot also raises attention, because the first statement must take the lock to
    // build one.
    const bool attention = paused_ || pauseRequested_ || stopped_ || finished_ || advanceMode_ || !latestSnapshot_;
    attention_.store(attention, std::memory_order_release);
}

void BasicDebugSession::updateBreakpointFilterLocked()
{
    std::array<std::uint64_t, 16> words{};
    for (const auto& entry : breakpoints_) {
        const auto line = static_cast<std::uint64_t>(std::max<std::int64_t>(entry.first, 1));
        words[(line / 64) % words.size()] |= std::uint64_t{1} << (line % 64);
    }
    for (std::size_t index = 0; index < words.size(); ++index)
        breakpointLines_[index].store(words[index], std::memory_order_release);
}

std::optional<BasicDebugSnapshot> BasicDebugSession::snapshot() const
{
    std::lock_guard lock(mutex_);
    // Pending quiet passes are folded first, so the copy carries the latest line and statement
    // count.
    absorbQuietPassesLocked();
    return latestSnapshot_;
}

bool BasicDebugSession::isPaused() const
{
    std::lock_guard lock(mutex_);
    return paused_;
}

std::vector<BasicDebugBreakpoint> BasicDebugSession::breakpoints() const
{
    std::vector<BasicDebugBreakpoint> result;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [line, names] : breakpoints_) {
            for (const auto& name : names) result.push_back({name, line});
        }
    }
    // The map iterates by line, so the result is sorted again by name first and then by line.
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        return a.sourceName != b.sourceName ? a.sourceName < b.sourceName : a.line < b.line;
    });
    return result;
}

void BasicDebugSession::setUpdateHandler(UpdateHandler handler)
{
    std::optional<BasicDebugSnapshot> current;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied under the lock and called after the lock is released, so it may
        // call back into the session.
        updateHandler_ = handler;
        absorbQuietPassesLocked();
        current = latestSnapshot_;
    }
    if (handler && current) handler(*current);
}

void BasicDebugSession::setBreakpoint(const BasicDebugBreakpoint& breakpoint, bool enabled)
{
    std::lock_guard lock(mutex_);
    if (enabled) {
        // Inserting a name that is already set changes nothing.
        breakpoints_[breakpoint.line].insert(breakpoint.sourceName);
        updateBreakpointFilterLocked();
        return;
    }
    auto found = breakpoints_.find(breakpoint.line);
    if (found == breakpoints_.end()) return;
    found->second.erase(breakpoint.sourceName);
    // An emptied line is removed, so the empty() shortcut in isStoppingPointLocked and the filter
    // bits stay exact.
    if (found->second.empty()) breakpoints_.erase(found);
    updateBreakpointFilterLocked();
}

void BasicDebugSession::notifyAndUnlock(std::unique_lock<std::mutex>& lock)
{
    // Attention is recomputed and quiet passes are folded before the snapshot is copied. The
    // handler therefore sees the new state, and a blocked gate wakes to it.
    updateAttentionLocked();
    absorbQuietPassesLocked();
    condition_.notify_all();
    UpdateHandler handler = updateHandler_;
    std::optional<BasicDebugSnapshot> current = latestSnapshot_;
    lock.unlock();
    if (handler && current) handler(*current);
}

void BasicDebugSession::continueExecution()
{
    std::unique_lock lock(mutex_);
    // Once the run is stopped or finished, resuming does nothing.
    if (finished_ || stopped_) return;
    paused_ = false;
    pauseRequested_ = false;
    advanceMode_.reset();
    if (latestSnapshot_) latestSnapshot_->isPaused = false;
    notifyAndUnlock(lock);
}

void BasicDebugSession::requestPause()
{
    std::lock_guard lock(mutex_);
    // No handler runs and no waiter is woken here. Raising attention makes the runtime thread take
    // the lock at its next statement, and that statement pauses and calls the handler.
    if (paused_ || finished_ || stopped_) return;
    pauseRequested_ = true;
    advanceMode_.reset();
    updateAttentionLocked();
}

void BasicDebugSession::stepInto()
{
    std::unique_lock lock(mutex_);
    // Steps only act while the program is paused.
    if (!paused_ || finished_ || stopped_) return;
    paused_ = false;
    pauseRequested_ = false;
    // Into stops at the very next statement, so its depth is never read.
    advanceMode_ = AdvanceMode{AdvanceMode::Kind::into, 0};
    if (latestSnapshot_) latestSnapshot_->isPaused = false;
    notifyAndUnlock(lock);
}

void BasicDebugSession::stepOver()
{
    std::unique_lock lock(mutex_);
    if (!paused_ || finished_ || stopped_) return;
    paused_ = false;
    pauseRequested_ = false;
    // Over stops at the first statement at the same call-stack depth or shallower. Paused at depth
    // 2, the statements of a called subroutine at depth 3 pass, and the next one at depth 2 stops.
    advanceMode_ = AdvanceMode{AdvanceMode::Kind::over, latestSnapshot_ ? latestSnapshot_->callStack.size() : 0};
    if (latestSnapshot_) latestSnapshot_->isPaused = false;
    notifyAndUnlock(lock);
}

void BasicDebugSession::stepOut()
{
    std::unique_lock lock(mutex_);
    // In the main program the call stack is empty, so there is nothing to step out of, and size()
    // - 1 would wrap.
    if (!paused_ || finished_ || stopped_ || !latestSnapshot_ || latestSnapshot_->callStack.empty()) return;
    paused_ = false;
    pauseRequested_ = false;
    // Out records one frame fewer. Paused at depth 3, it stops at the first statement at depth 2
    // or less, that is, back in the caller.
    advanceMode_ = AdvanceMode{AdvanceMode::Kind::out, latestSnapshot_->callStack.size() - 1};
    latestSnapshot_->isPaused = false;
    notifyAndUnlock(lock);
}

void BasicDebugSession::stop()
{
    std::unique_lock lock(mutex_);
    // A blocked gate wakes, sees stopped_ and returns true, which ends the run.
    stopped_ = true;
    paused_ = false;
    advanceMode_.reset();
    if (latestSnapshot_) {
        latestSnapshot_->isPaused = false;
        latestSnapshot_->isFinished = true;
        latestSnapshot_->wasStopped = true;
    }
    notifyAndUnlock(lock);
}

void BasicDebugSession::finish(bool wasStopped, bool didFail)
{
    std::unique_lock lock(mutex_);
    finished_ = true;
    // A stop() issued earlier is kept even when the run reports wasStopped as false.
    stopped_ = stopped_ || wasStopped;
    paused_ = false;
    if (latestSnapshot_) {
        latestSnapshot_->isPaused = false;
        latestSnapshot_->isFinished = true;
        latestSnapshot_->wasStopped = stopped_;
        latestSnapshot_->didFail = didFail;
    }
    notifyAndUnlock(lock);
}

bool BasicDebugSession::isStoppingPointLocked(const BasicSourceLocation& location, std::size_t callStackDepth) const
{
    // A new session starts paused, so the first statement always stops.
    if (paused_ || pauseRequested_) return true;
    if (!breakpoints_.empty()) {
        const auto line = std::max<std::int64_t>(static_cast<std::int64_t>(location.line), 1);
        if (auto found = breakpoints_.find(line);
            found != breakpoints_.end() && found->second.count(location.sourceName))
            return true;
    }
    if (!advanceMode_) return false;
    switch (advanceMode_->kind) {
    case AdvanceMode::Kind::into: return true;
    case AdvanceMode::Kind::over:
    // Over and out both stop when the recorded depth is at least the current depth.
    case AdvanceMode::Kind::out: return advanceMode_->depth >= callStackDepth;
    }
    return false;
}

bool BasicDebugSession::beforeStatement(const BasicSourceLocation& location, std::size_t callStackDepth,
                                        std::int64_t executedStatements,
                                        BasicFunctionRef<BasicDebugSnapshotDetails()> buildDetails)
{
    return gate(location, callStackDepth, executedStatements, buildDetails, std::nullopt);
}

bool BasicDebugSession::gate(const BasicSourceLocation& location, std::size_t callStackDepth,
                             std::int64_t executedStatements,
                             BasicFunctionRef<BasicDebugSnapshotDetails()> buildDetails,
                             std::optional<BasicDebugSnapshotDetails> details)
{
    // When details are given up front, the call always takes the lock so the snapshot gets them.
    if (!details && passesQuietly(location, executedStatements)) return false;
    std::unique_lock lock(mutex_);
    absorbQuietPassesLocked();
    bool stops = false;
    for (;;) {
        // A stopped or finished run ends here without touching the snapshot.
        if (stopped_ || finished_) return true;
        stops = isStoppingPointLocked(location, callStackDepth);
        // The details are built without the lock (they are the interpreter's
        // code); the decision is then taken again, as the debugger may have
        // acted meanwhile.
        if (details || !(stops || !latestSnapshot_)) break;
        lock.unlock();
        details = buildDetails();
        lock.lock();
    }
    // Stopping consumes any pending pause request and step.
    if (stops) {
        paused_ = true;
        pauseRequested_ = false;
        advanceMode_.reset();
    }
    if (details) {
        latestSnapshot_ = BasicDebugSnapshot{location,
                                             std::move(details->variables),
                                             std::move(details->callStack),
                                             std::move(details->loopDescription),
                                             executedStatements,
                                             paused_,
                                             false,
                                             false,
                                             false};
        snapshotDetailsStale_ = false;
    } else {
        // Reaching this branch means no stop and an existing snapshot, so only the location and
        // the count change.
        BasicDebugSnapshot& current = *latestSnapshot_;
        current.location = location;
        current.executedStatements = executedStatements;
        current.isPaused = paused_;
        current.isFinished = false;
        current.wasStopped = false;
        current.didFail = false;
        snapshotDetailsStale_ = true;
    }
    // This thread is the only writer of the quiet record: what it holds is now older than the snapshot.
    absorbedSequence_ = quietSequence_.load(std::memory_order_relaxed);
    // passesQuietly compares against this identity, so the first statement from another source
    // unit goes through the lock.
    quietSourceIdentity_.store(latestSnapshot_->location.sourceName.identity(), std::memory_order_relaxed);
    updateAttentionLocked();
    // A program that did not stop runs on without calling the handler.
    if (!paused_) return false;

    UpdateHandler handler = updateHandler_;
    // The snapshot is copied under the lock, and the handler receives that copy after unlocking.
    BasicDebugSnapshot current = *latestSnapshot_;
    condition_.notify_all();
    lock.unlock();
    if (handler) handler(current);
    lock.lock();
    // The loop waits until continue or a step clears paused_, or until stop or finish ends the
    // run. It returns true when the run must end.
    while (paused_) {
        if (stopped_ || finished_) return true;
        condition_.wait(lock);
    }
    return stopped_ || finished_;
}

bool BasicDebugSession::beforeStatement(const BasicSourceLocation& location, BasicDebugVariables variables,
                                        std::vector<std::string> callStack, std::optional<std::string> loopDescription,
                                        std::int64_t executedStatements)
{
    const std::size_t depth = callStack.size();
    // This builder is never called, because gate receives the details already built.
    auto unused = [] { return BasicDebugSnapshotDetails{}; };
    return gate(location, depth, executedStatements, unused,
                BasicDebugSnapshotDetails{std::move(variables), std::move(callStack), std::move(loopDescription)});
}

void BasicDebugSession::refreshSnapshot(BasicFunctionRef<BasicDebugSnapshotDetails()> buildDetails)
{
    {
        std::lock_guard lock(mutex_);
        absorbQuietPassesLocked();
        // Details are built only when a snapshot exists and its details lag behind its location.
        if (!latestSnapshot_ || !snapshotDetailsStale_) return;
    }
    BasicDebugSnapshotDetails details = buildDetails();
    std::lock_guard lock(mutex_);
    // The lock was released while building, so the snapshot's presence is checked again before
    // writing.
    if (!latestSnapshot_) return;
    latestSnapshot_->variables = std::move(details.variables);
    latestSnapshot_->callStack = std::move(details.callStack);
    latestSnapshot_->loopDescription = std::move(details.loopDescription);
    snapshotDetailsStale_ = false;
}
