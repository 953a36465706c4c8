#pragma once
#include <atomic>
#include <cstdint>

// The cancel flag of one run, shared (through std::shared_ptr) by the thread that may stop the
// run and the thread that runs it. Once set it stays set.
//
// The flag is one bit of the run's attention word, which the statement gate loads once per
// statement: the running thread also raises the word for its own reasons (Program.End, a due
// clock reading, an attached debugger) and lowers that part again once the gate's slow path has
// dealt with them. A cancel is never lowered.
class BasicExecutionCancellation {
public:
    BasicExecutionCancellation() = default;
    BasicExecutionCancellation(const BasicExecutionCancellation&) = delete;
    BasicExecutionCancellation& operator=(const BasicExecutionCancellation&) = delete;

    void cancel() { attention_.fetch_or(cancelledBit, std::memory_order_release); }
    bool isCancelled() const { return (attention_.load(std::memory_order_acquire) & cancelledBit) != 0; }

    // Non-zero when the gate must take its slow path.
    bool needsAttention() const noexcept { return attention_.load(std::memory_order_relaxed) != 0; }
    // Only the running thread raises and lowers its request.
    void requestAttention() noexcept
    {
        if (!(attention_.load(std::memory_order_relaxed) & runBit))
            attention_.fetch_or(runBit, std::memory_order_relaxed);
    }
    void clearAttentionRequest() noexcept
    {
        if (attention_.load(std::memory_order_relaxed) & runBit)
            attention_.fetch_and(~runBit, std::memory_order_relaxed);
    }

private:
    static constexpr std::uint32_t cancelledBit = 1;
    static constexpr std::uint32_t runBit = 2;
    std::atomic<std::uint32_t> attention_{0};
};
