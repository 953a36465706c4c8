#pragma once
// The SDK's shared queue for asynchronous requests: work runs on pooled threads that are started
// as work waits (up to a ceiling, since each request may block for minutes on the application)
// and end after a while without work. Callers hold their own futures, so a future that is never
// read blocks nobody.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class ORVOSWorkQueue {
public:
    static constexpr std::size_t maximumThreads = 64;
    static constexpr std::chrono::seconds idleLifetime{5};

    // The process's queue; never destroyed, so workers may outlive static destruction.
    static ORVOSWorkQueue& global();

    // Runs `work` on a pooled thread; on the calling thread only when no thread can be started
    // and none is running.
    void submit(std::function<void()> work);

private:
    void serve();

    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> pending_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
};
