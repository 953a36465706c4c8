/*
 * Runs submitted work on detached worker threads that share one mutex-guarded deque. submit queues
 * the item and starts a worker while queued items outnumber idle workers. Each worker takes items
 * in order, dropping the lock while one runs, until it has waited idleLifetime with nothing to do.
 */
#include "ORVOSWorkQueue.hpp"

#include <system_error>
#include <thread>

ORVOSWorkQueue& ORVOSWorkQueue::global()
{
    static auto* queue = new ORVOSWorkQueue;
    return *queue;
}

void ORVOSWorkQueue::submit(std::function<void()> work)
{
    std::unique_lock guard(lock_);
    pending_.push_back(std::move(work));
    // Every waiting item gets an idle worker or a new one, so work never waits behind a request
    // that blocks, until the ceiling.
    if (pending_.size() > idle_ && threads_ < maximumThreads) {
        try {
            std::thread([this] { serve(); }).detach();
            ++threads_;
        } catch (const std::system_error&) {
            // The item runs on the calling thread only when no worker exists; otherwise it stays
            // queued for a running worker.
            if (threads_ == 0) {
                auto last = std::move(pending_.back());
                pending_.pop_back();
                guard.unlock();
                last();
                return;
            }
        }
    }
    ready_.notify_one();
}

void ORVOSWorkQueue::serve()
{
    std::unique_lock guard(lock_);
    while (true) {
        ++idle_;
        const bool woke = ready_.wait_for(guard, idleLifetime, [this] { return !pending_.empty(); });
        --idle_;
        if (!woke) {
            --threads_;
            return;
        }
        auto work = std::move(pending_.front());
        pending_.pop_front();
        guard.unlock();
        work();
        guard.lock();
    }
}
