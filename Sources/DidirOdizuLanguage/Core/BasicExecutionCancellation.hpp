#pragma once
#include <atomic>

// The cancel flag of one run, shared (through std::shared_ptr) by the thread that may stop the
// run and the thread that runs it. Once set it stays set. An atomic flag stands in for the lock:
// it is polled before every statement.
class BasicExecutionCancellation {
public:
    BasicExecutionCancellation() = default;
    BasicExecutionCancellation(const BasicExecutionCancellation&) = delete;
    BasicExecutionCancellation& operator=(const BasicExecutionCancellation&) = delete;

    void cancel() { cancelled_.store(true, std::memory_order_release); }
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> cancelled_{false};
};
