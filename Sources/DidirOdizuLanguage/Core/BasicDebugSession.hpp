#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/BasicDebugBreakpoint.hpp"
#include "Core/BasicDebugSnapshot.hpp"
#include "Core/BasicFunctionRef.hpp"
#include "Foundation/BasicSourceLocation.hpp"

// The meeting point of a debug run's two threads. The runtime thread calls
// beforeStatement before every statement and blocks in it while the program is
// paused; the debugger side sets breakpoints and pauses, continues, steps and
// stops from any other thread. A new session is paused, so the program stops
// before its first statement.
//
// Every operation takes the session's one lock, except the gate's common case:
// a running program with no pause, step or breakpoint due passes with a few
// atomic loads and records only its line, column and count, which are folded
// into the latest snapshot whenever anyone reads it. The update handler is
// always called after the lock has been released, so it may call back into the
// session.
// Share it as std::shared_ptr<BasicDebugSession>.
class BasicDebugSession {
public:
    using UpdateHandler = std::function<void(const BasicDebugSnapshot&)>;

    // Where a resumed program pauses next. Depths are call-stack lengths.
    struct AdvanceMode {
        enum class Kind { over, out, into };
        Kind kind = Kind::into;
        std::size_t depth = 0;
        bool operator==(const AdvanceMode&) const = default;
    };

    explicit BasicDebugSession(const std::vector<BasicDebugBreakpoint>& breakpoints = {});
    BasicDebugSession(const BasicDebugSession&) = delete;
    BasicDebugSession& operator=(const BasicDebugSession&) = delete;

    // A copy of the latest snapshot.
    std::optional<BasicDebugSnapshot> snapshot() const;
    bool isPaused() const;
    // The breakpoints now set, ordered by source name and line.
    std::vector<BasicDebugBreakpoint> breakpoints() const;

    // Replaces the handler (an empty function removes it) and, when a snapshot
    // exists, calls the new handler once with it on the calling thread.
    void setUpdateHandler(UpdateHandler handler);
    // Takes effect from the next statement; calls no handler.
    void setBreakpoint(const BasicDebugBreakpoint& breakpoint, bool enabled);

    void continueExecution();
    void requestPause();
    void stepInto();
    void stepOver();
    void stepOut();
    void stop();
    // Called by the run flow once the run has ended.
    void finish(bool wasStopped, bool didFail);

    // The interpreter's gate, called before every statement on the runtime
    // thread. `callStackDepth` is the length of the call stack; `buildDetails`
    // makes the variables, call stack and loop description and is called at most
    // once, without the session's lock, only when the statement is a stopping
    // point (or no snapshot exists yet). Between stops the latest snapshot
    // follows the location and statement count, while its details stay those of
    // the last stop (see refreshSnapshot). Returns true when the run must end
    // now; blocks while paused.
    bool beforeStatement(const BasicSourceLocation& location, std::size_t callStackDepth,
                         std::int64_t executedStatements, BasicFunctionRef<BasicDebugSnapshotDetails()> buildDetails);

    // The gate's common case, without the lock: true when the statement is no
    // stopping point and nothing but its location and count must be recorded
    // (done here); false when beforeStatement must be called.
    bool passesQuietly(const BasicSourceLocation& location, std::int64_t executedStatements) noexcept
    {
        if (attention_.load(std::memory_order_acquire)) return false;
        const auto line = static_cast<std::uint64_t>(location.line < 1 ? 1 : location.line);
        const std::uint64_t word =
            breakpointLines_[(line / 64) % breakpointLines_.size()].load(std::memory_order_acquire);
        if ((word >> (line % 64)) & 1) return false;
        if (location.sourceName.identity() != quietSourceIdentity_.load(std::memory_order_relaxed)) return false;
        const std::uint64_t sequence = quietSequence_.load(std::memory_order_relaxed);
        quietSequence_.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        quietLine_.store(location.line, std::memory_order_relaxed);
        quietColumn_.store(location.column, std::memory_order_relaxed);
        quietExecutedStatements_.store(executedStatements, std::memory_order_relaxed);
        quietSequence_.store(sequence + 2, std::memory_order_release);
        return true;
    }

    // The same gate with every part of the snapshot given up front.
    bool beforeStatement(const BasicSourceLocation& location, BasicDebugVariables variables,
                         std::vector<std::string> callStack, std::optional<std::string> loopDescription,
                         std::int64_t executedStatements);

    // Brings the variables, call stack and loop description of the latest
    // snapshot up to date after statements that did not stop. The interpreter
    // calls it on the runtime thread when a dispatch ends, so that what stop()
    // and finish() show is where the program ended. Calls no handler.
    void refreshSnapshot(BasicFunctionRef<BasicDebugSnapshotDetails()> buildDetails);

private:
    // `details` is given when the caller already holds them; otherwise they are
    // built only when needed.
    bool gate(const BasicSourceLocation& location, std::size_t callStackDepth, std::int64_t executedStatements,
              BasicFunctionRef<BasicDebugSnapshotDetails()> buildDetails,
              std::optional<BasicDebugSnapshotDetails> details);
    bool isStoppingPointLocked(const BasicSourceLocation& location, std::size_t callStackDepth) const;
    void notifyAndUnlock(std::unique_lock<std::mutex>& lock);
    // Folds what passesQuietly recorded into the latest snapshot.
    void absorbQuietPassesLocked() const;
    // Recomputes attention_ and the breakpoint filter after a change of state.
    void updateAttentionLocked();
    void updateBreakpointFilterLocked();

    mutable std::mutex mutex_;
    std::condition_variable condition_;
    // Breakpoints by line, then source name: the per-statement look-up hashes no text.
    std::map<std::int64_t, std::set<std::string>> breakpoints_;
    bool paused_ = true;
    bool pauseRequested_ = false;
    bool stopped_ = false;
    bool finished_ = false;
    std::optional<AdvanceMode> advanceMode_;
    // Mutable: readers fold the quiet passes in first.
    mutable std::optional<BasicDebugSnapshot> latestSnapshot_;
    // The latest snapshot's variables, call stack and loop description date from
    // an earlier statement than its location.
    mutable bool snapshotDetailsStale_ = false;
    UpdateHandler updateHandler_;

    // Raised whenever the next statement may be a stopping point: paused, a
    // pause or step pending, stopped, finished, or no snapshot yet.
    std::atomic<bool> attention_{true};
    // One bit per line modulo the filter's size; a set bit sends the line to the exact check.
    std::array<std::atomic<std::uint64_t>, 16> breakpointLines_{};
    // The source name of the latest snapshot: a statement of another unit takes the lock.
    std::atomic<const void*> quietSourceIdentity_{nullptr};
    // The last quiet pass, written by the runtime thread under a sequence count (odd while writing).
    std::atomic<std::uint64_t> quietSequence_{0};
    std::atomic<int> quietLine_{1};
    std::atomic<int> quietColumn_{1};
    std::atomic<std::int64_t> quietExecutedStatements_{0};
    mutable std::uint64_t absorbedSequence_ = 0;
};
