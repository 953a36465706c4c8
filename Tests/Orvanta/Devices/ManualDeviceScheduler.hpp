#pragma once
// A scheduler that runs posted tasks and timer ticks only when the test says so.
#include "Devices/DeviceScheduler.hpp"

#include <deque>
#include <map>
#include <mutex>

class ManualDeviceScheduler : public DeviceScheduler {
public:
    void post(std::function<void()> task) override
    {
        std::lock_guard guard(lock_);
        tasks_.push_back(std::move(task));
    }

    std::unique_ptr<Timer> repeat(std::chrono::milliseconds, std::function<void()> tick) override
    {
        std::lock_guard guard(lock_);
        const int key = nextTimer_++;
        timers_[key] = std::move(tick);
        return std::make_unique<ManualTimer>(*this, key);
    }

    // Runs the tasks posted so far, and those they post, until none is left.
    void runPending()
    {
        while (true) {
            std::function<void()> task;
            {
                std::lock_guard guard(lock_);
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    // One tick of every live timer, then the tasks that follow from it.
    void tick()
    {
        std::map<int, std::function<void()>> current;
        {
            std::lock_guard guard(lock_);
            current = timers_;
        }
        for (auto& entry : current) entry.second();
        runPending();
    }

    std::size_t timerCount()
    {
        std::lock_guard guard(lock_);
        return timers_.size();
    }

private:
    class ManualTimer : public Timer {
    public:
        ManualTimer(ManualDeviceScheduler& owner, int key) : owner_(owner), key_(key) { }
        ~ManualTimer() override
        {
            std::lock_guard guard(owner_.lock_);
            owner_.timers_.erase(key_);
        }

    private:
        ManualDeviceScheduler& owner_;
        int key_;
    };

    std::mutex lock_;
    std::deque<std::function<void()>> tasks_;
    std::map<int, std::function<void()>> timers_;
    int nextTimer_ = 1;
};
