/*
 * Lists connected game controllers through SDL on the GUI thread. Each gets a sequential
 * identifier, a trimmed name and a profile found by briefly opening the device. Joysticks that SDL
 * does not recognise as game controllers are skipped.
 */
#include "CapabilityBroker/ORVGameControllerList.hpp"

#include "Devices/SDLControllerHub.hpp"
#include "Run/GuiThreadCall.hpp"

#include <SDL.h>

namespace ORVOrvantaOSCapabilityBroker {
namespace {

std::string trimmedName(const char* name)
{
    // A null name counts as empty. An empty or all-whitespace name becomes "Game Controller", and
    // "  Pad \n" becomes "Pad".
    const std::string text = name ? name : "";
    const char* space = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return "Game Controller";
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Both sticks and shoulder buttons make a full gamepad; a pad with a face button and a
// direction pad (or one stick) a small one.
std::string profile(int deviceIndex)
{
    // The controller is opened only to query its controls and is closed before returning; one that
    // cannot be opened is listed as "unknown".
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return "unknown";
    const auto axis = [controller](SDL_GameControllerAxis which) {
        return SDL_GameControllerHasAxis(controller, which);
    };
    const auto button = [controller](SDL_GameControllerButton which) {
        return SDL_GameControllerHasButton(controller, which);
    };
    std::string result = "unknown";
    // The full test is tried first: both sticks and both shoulder buttons make "extended". A pad
    // with only A and a direction pad falls to "micro".
    if (axis(SDL_CONTROLLER_AXIS_LEFTX) && axis(SDL_CONTROLLER_AXIS_RIGHTX) &&
        button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) && button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER))
        result = "extended";
    else if (button(SDL_CONTROLLER_BUTTON_A) &&
             (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || axis(SDL_CONTROLLER_AXIS_LEFTX)))
        result = "micro";
    SDL_GameControllerClose(controller);
    return result;
}

} // namespace

std::vector<ORVOSCapabilityDeviceSummary> connectedGameControllers()
{
    return onGuiThread([] {
        std::vector<ORVOSCapabilityDeviceSummary> list;
        if (!SDLControllerHub::shared()) return list;
        // SDL's joystick state is updated before the devices are counted.
        SDL_JoystickUpdate();
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (!SDL_IsGameController(index)) continue;
            // The number comes from the list's size, not the device index, so skipped joysticks
            // leave no gaps. A plain joystick at index 0 and controllers at 1 and 2 give
            // controller-1 and controller-2.
            list.push_back({"controller-" + std::to_string(list.size() + 1),
                            trimmedName(SDL_GameControllerNameForIndex(index)), profile(index)});
        }
        return list;
    });
}

} // namespace ORVOrvantaOSCapabilityBroker
