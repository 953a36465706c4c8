#pragma once
// Brings the controllers SDL recognises into the shared controller state: a snapshot per
// controller kept current on every input change, and the differences reported as controller
// input events. Each SDL notification becomes its own task on the main thread.
#include "Core/BasicGraphicsInputEvent.hpp"
#include "Devices/DeviceScheduler.hpp"
#include "GameController/BasicGameControllerState.hpp"

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

class SDLControllerHub;

class SDLGameControllerMonitor : public std::enable_shared_from_this<SDLGameControllerMonitor> {
public:
    using EventHandler = std::function<void(const BasicGraphicsInputEvent&)>;

    // Listens to the hub at once; `start` connects the controllers already present.
    static std::shared_ptr<SDLGameControllerMonitor> make(std::shared_ptr<BasicGameControllerState> state,
                                                          DeviceScheduler& scheduler, SDLControllerHub& hub);
    ~SDLGameControllerMonitor();
    SDLGameControllerMonitor(const SDLGameControllerMonitor&) = delete;
    SDLGameControllerMonitor& operator=(const SDLGameControllerMonitor&) = delete;

    // Set by the owner; events are dropped while it is empty. Main thread.
    EventHandler onEvent;

    // Connects every controller present now, in SDL's device order.
    void start();

    // The snapshot of an open controller as the state stores it.
    static BasicGameControllerSnapshot snapshot(SDL_GameController* controller, const std::string& identifier);

private:
    SDLGameControllerMonitor(std::shared_ptr<BasicGameControllerState> state, DeviceScheduler& scheduler);
    void handle(const SDL_Event& event);
    void connect(int deviceIndex);
    void disconnect(SDL_JoystickID instance);
    void publish(SDL_JoystickID instance, bool sendConnected);
    void send(const BasicGraphicsInputEvent& event);

    struct Tracked {
        SDL_GameController* controller = nullptr;
        std::string identifier;
    };
    std::shared_ptr<BasicGameControllerState> state_;
    DeviceScheduler& scheduler_;
    std::shared_ptr<void> subscription_;
    std::map<SDL_JoystickID, Tracked> tracked_;
};
