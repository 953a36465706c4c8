#pragma once
// The process's one owner of SDL's game-controller subsystem. It alone pumps SDL's event queue
// (so two monitors never steal each other's events) and hands every controller event to the
// listeners. SDL is told to keep delivering controller input while the window is in the
// background and to leave the process's signal handlers alone.
#include "Devices/DeviceScheduler.hpp"

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class SDLControllerHub {
public:
    using Listener = std::function<void(const SDL_Event&)>;

    // Sets the process-wide SDL hints (background controller events, no signal handlers). Every
    // part of the application that starts an SDL subsystem calls it first.
    static void applyProcessHints();

    // The shared hub, initialised on first use; null when SDL could not start its controller
    // subsystem. Call from the main thread.
    static SDLControllerHub* shared();

    // Registers a listener for controller events; the returned token removes it when destroyed.
    std::shared_ptr<void> listen(Listener listener);

    // Drains SDL's event queue and delivers the controller events. Main thread only.
    void pump();

    // Pumps on the scheduler's main thread every `interval` until the timer is destroyed.
    std::unique_ptr<DeviceScheduler::Timer>
    pumpEvery(DeviceScheduler& scheduler, std::chrono::milliseconds interval = std::chrono::milliseconds(8));

private:
    SDLControllerHub() = default;
    std::mutex lock_;
    std::map<int, Listener> listeners_;
    int nextListener_ = 1;
};
