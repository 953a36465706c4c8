#include "Workshop/LibraryWorkshopDependencyQueue.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace {

struct SerialQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;

    SerialQueue()
    {
        std::thread([this] {
            // The kernel keeps 15 characters of the label.
            pthread_setname_np(pthread_self(), "library-depinsp");
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock lock(mutex);
                    wake.wait(lock, [this] { return !jobs.empty(); });
                    job = std::move(jobs.front());
                    jobs.pop_front();
                }
                job();
            }
        }).detach();
    }
};

// Made on first use and never torn down: the worker may be mid-review when the process exits.
SerialQueue& queue()
{
    static SerialQueue* shared = new SerialQueue;
    return *shared;
}

} // namespace

void LibraryWorkshopDependencyQueue::submit(std::function<void()> job)
{
    SerialQueue& shared = queue();
    {
        std::lock_guard lock(shared.mutex);
        shared.jobs.push_back(std::move(job));
    }
    shared.wake.notify_one();
}
