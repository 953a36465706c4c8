#include "Devices/SDLGameControllerMonitor.hpp"

#include "Devices/SDLControllerHub.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "GameController/BasicGameControllerChanges.hpp"

#include <algorithm>
#include <utility>

namespace {

constexpr double axisScale = 32767.0;

// SDL's buttons under the state's names. Back and Guide have no counterpart.
constexpr std::pair<SDL_GameControllerButton, const char*> buttonNames[] = {
    {SDL_CONTROLLER_BUTTON_A, "A"},
    {SDL_CONTROLLER_BUTTON_B, "B"},
    {SDL_CONTROLLER_BUTTON_X, "X"},
    {SDL_CONTROLLER_BUTTON_Y, "Y"},
    {SDL_CONTROLLER_BUTTON_START, "Menu"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "LeftBumper"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "RightBumper"},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, "LeftStick"},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "RightStick"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "DPadUp"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "DPadDown"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "DPadLeft"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "DPadRight"},
};

std::string trimmed(const char* text)
{
    if (!text) return {};
    std::string value = text;
    const auto blank = [](unsigned char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!value.empty() && blank(static_cast<unsigned char>(value.back()))) value.pop_back();
    std::size_t start = 0;
    while (start < value.size() && blank(static_cast<unsigned char>(value[start]))) ++start;
    return value.substr(start);
}

double axis(SDL_GameController* controller, SDL_GameControllerAxis which, double sign = 1)
{
    return sign * SDL_GameControllerGetAxis(controller, which) / axisScale;
}

} // namespace

std::shared_ptr<SDLGameControllerMonitor>
SDLGameControllerMonitor::make(std::shared_ptr<BasicGameControllerState> state, DeviceScheduler& scheduler,
                               SDLControllerHub& hub)
{
    std::shared_ptr<SDLGameControllerMonitor> monitor(new SDLGameControllerMonitor(std::move(state), scheduler));
    std::weak_ptr<SDLGameControllerMonitor> weak = monitor;
    monitor->subscription_ = hub.listen([weak](const SDL_Event& event) {
        if (auto strong = weak.lock()) strong->handle(event);
    });
    return monitor;
}

SDLGameControllerMonitor::SDLGameControllerMonitor(std::shared_ptr<BasicGameControllerState> state,
                                                   DeviceScheduler& scheduler)
    : state_(std::move(state)), scheduler_(scheduler)
{
}

SDLGameControllerMonitor::~SDLGameControllerMonitor()
{
    subscription_.reset();
    for (auto& entry : tracked_) SDL_GameControllerClose(entry.second.controller);
}

void SDLGameControllerMonitor::start()
{
    for (int index = 0; index < SDL_NumJoysticks(); ++index) connect(index);
}

void SDLGameControllerMonitor::handle(const SDL_Event& event)
{
    std::weak_ptr<SDLGameControllerMonitor> weak = weak_from_this();
    auto later = [this, weak](auto work) {
        scheduler_.post([weak, work] {
            if (weak.lock()) work();
        });
    };
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        const int index = event.cdevice.which;
        later([this, index] { connect(index); });
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        const SDL_JoystickID instance = event.cdevice.which;
        later([this, instance] { disconnect(instance); });
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const SDL_JoystickID instance = event.cbutton.which;
        later([this, instance] { publish(instance, false); });
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const SDL_JoystickID instance = event.caxis.which;
        later([this, instance] { publish(instance, false); });
        break;
    }
    default: break;
    }
}

void SDLGameControllerMonitor::connect(int deviceIndex)
{
    if (deviceIndex < 0 || deviceIndex >= SDL_NumJoysticks() || !SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0 || tracked_.contains(instance)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    tracked_[instance] = Tracked{controller, "gc-" + BasicUnicode::lowercased(BasicUUID::randomText())};
    publish(instance, true);
}

void SDLGameControllerMonitor::disconnect(SDL_JoystickID instance)
{
    const auto found = tracked_.find(instance);
    if (found == tracked_.end()) return;
    const Tracked gone = found->second;
    tracked_.erase(found);
    SDL_GameControllerClose(gone.controller);
    const BasicGameControllerSnapshot removed = state_->disconnect(gone.identifier);
    send(BasicGraphicsInputEvent::controllerDisconnected(removed.name));
}

BasicGameControllerSnapshot SDLGameControllerMonitor::snapshot(SDL_GameController* controller,
                                                               const std::string& identifier)
{
    std::string name = trimmed(SDL_GameControllerName(controller));
    if (name.empty()) name = "Game Controller";
    std::map<std::string, bool> buttons;
    for (const auto& [button, label] : buttonNames)
        buttons[label] = SDL_GameControllerGetButton(controller, button) != 0;
    // Up is positive, as on the wired path; SDL reports it negative.
    std::map<std::string, double> axes = {
        {"LeftStickX", axis(controller, SDL_CONTROLLER_AXIS_LEFTX)},
        {"LeftStickY", axis(controller, SDL_CONTROLLER_AXIS_LEFTY, -1)},
        {"RightStickX", axis(controller, SDL_CONTROLLER_AXIS_RIGHTX)},
        {"RightStickY", axis(controller, SDL_CONTROLLER_AXIS_RIGHTY, -1)},
        {"LeftTrigger", axis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT)},
        {"RightTrigger", axis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)},
        {"DPadX", double(buttons["DPadRight"]) - double(buttons["DPadLeft"])},
        {"DPadY", double(buttons["DPadUp"]) - double(buttons["DPadDown"])},
    };
    return BasicGameControllerSnapshot(identifier, true, std::move(name), std::move(buttons), std::move(axes));
}

void SDLGameControllerMonitor::publish(SDL_JoystickID instance, bool sendConnected)
{
    const auto found = tracked_.find(instance);
    if (found == tracked_.end()) return;
    const BasicGameControllerSnapshot next = snapshot(found->second.controller, found->second.identifier);
    const BasicGameControllerSnapshot previous = state_->update(next);
    for (const auto& event : BasicGameControllerChanges::between(previous, next, sendConnected)) send(event);
}

void SDLGameControllerMonitor::send(const BasicGraphicsInputEvent& event)
{
    if (onEvent) onEvent(event);
}
