#include "Devices/SDLControllerHub.hpp"

#include <vector>

void SDLControllerHub::applyProcessHints()
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

SDLControllerHub* SDLControllerHub::shared()
{
    static SDLControllerHub* hub = []() -> SDLControllerHub* {
        applyProcessHints();
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
        return new SDLControllerHub(); // lives as long as the process, like SDL itself
    }();
    return hub;
}

std::shared_ptr<void> SDLControllerHub::listen(Listener listener)
{
    std::lock_guard guard(lock_);
    const int key = nextListener_++;
    listeners_.emplace(key, std::move(listener));
    return std::shared_ptr<void>(nullptr, [this, key](void*) {
        std::lock_guard inner(lock_);
        listeners_.erase(key);
    });
}

void SDLControllerHub::pump()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: break;
        default: continue;
        }
        std::vector<Listener> current;
        {
            std::lock_guard guard(lock_);
            for (const auto& entry : listeners_) current.push_back(entry.second);
        }
        for (const auto& listener : current) listener(event);
    }
}

std::unique_ptr<DeviceScheduler::Timer> SDLControllerHub::pumpEvery(DeviceScheduler& scheduler,
                                                                    std::chrono::milliseconds interval)
{
    return scheduler.repeat(interval, [this] { pump(); });
}
