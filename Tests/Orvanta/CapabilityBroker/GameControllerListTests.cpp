// The controller list with SDL's virtual controllers.
#include "Capabilities/ORVOSDeviceRecords.hpp"
#include "CapabilityBroker/ORVDesktopCapabilities.hpp"
#include "Devices/SDLControllerHub.hpp"

#include <SDL.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A virtual controller with a name and a set of controls, detached when dropped.
class VirtualController {
public:
    VirtualController(const char* name, int axes, std::uint32_t buttonMask, int buttons)
    {
        SDL_VirtualJoystickDesc description{};
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = static_cast<Uint16>(axes);
        description.nbuttons = static_cast<Uint16>(buttons);
        description.button_mask = buttonMask;
        description.axis_mask = (1u << axes) - 1;
        description.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&description);
        EXPECT_GE(index, 0) << SDL_GetError();
        instance_ = SDL_JoystickGetDeviceInstanceID(index);
    }
    ~VirtualController()
    {
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == instance_) SDL_JoystickDetachVirtual(index);
    }

private:
    SDL_JoystickID instance_ = -1;
};

std::uint32_t buttons(std::initializer_list<SDL_GameControllerButton> list)
{
    std::uint32_t mask = 0;
    for (auto button : list) mask |= 1u << button;
    return mask;
}

} // namespace

TEST(GameControllerList, NamesAndProfilesInTheInterfacesOrder)
{
    ASSERT_NE(SDLControllerHub::shared(), nullptr) << SDL_GetError();
    const auto full = buttons({SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
                               SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                               SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP});
    const auto small = buttons({SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_UP});
    auto first =
        std::make_unique<VirtualController>("  Pad Works\n", SDL_CONTROLLER_AXIS_MAX, full, SDL_CONTROLLER_BUTTON_MAX);
    auto second = std::make_unique<VirtualController>(" \t ", 0, small, SDL_CONTROLLER_BUTTON_MAX);
    auto third = std::make_unique<VirtualController>("Knob", 0, buttons({SDL_CONTROLLER_BUTTON_BACK}),
                                                     SDL_CONTROLLER_BUTTON_MAX);

    const auto reply = ORVOrvantaOSCapabilityBroker::performDesktop("devices.game-controller", "list", {}, "Pads");
    EXPECT_EQ(std::string(reply.begin(), reply.end()),
              R"([{"id":"controller-1","name":"Pad Works","profile":"extended"},)"
              R"({"id":"controller-2","name":"Game Controller","profile":"micro"},)"
              R"({"id":"controller-3","name":"Knob","profile":"unknown"}])");

    second.reset();
    const auto fewer = ORVOrvantaOSCapabilityBroker::performDesktop("devices.game-controller", "list", {}, "Pads");
    EXPECT_EQ(std::string(fewer.begin(), fewer.end()),
              R"([{"id":"controller-1","name":"Pad Works","profile":"extended"},)"
              R"({"id":"controller-2","name":"Knob","profile":"unknown"}])");
}
