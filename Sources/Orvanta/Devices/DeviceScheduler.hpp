#pragma once
// How the device monitors reach the main thread and wait: a hop that runs a task later on the
// main thread, and a repeating timer. The application gives a Qt implementation; tests a manual
// one that runs tasks when told to.
#include <chrono>
#include <functional>
#include <memory>

class DeviceScheduler {
public:
    // Cancels its timer when destroyed.
    class Timer {
    public:
        virtual ~Timer() = default;
    };

    virtual ~DeviceScheduler() = default;
    // Runs `task` on the main thread after the current task; callable from any thread.
    virtual void post(std::function<void()> task) = 0;
    // Runs `tick` on the main thread every `interval` until the returned timer is destroyed.
    virtual std::unique_ptr<Timer> repeat(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
};
