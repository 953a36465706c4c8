// The application's controller services feed the GraphicsWindow session: a virtual SDL game
// controller plugged in shows up in the session's controller state and as its input.
#include "Devices/SDLControllerHub.hpp"
#include "Run/GraphicsWindowSession.hpp"
#include "Run/ProgramControllerServices.hpp"
#include "Run/RunTestSupport.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

TEST(ProgramControllerServices, AControllerPluggedInReachesTheGraphicsWindowSession)
{
    auto* session = new GraphicsWindowSession(QCoreApplication::instance());
    ProgramControllerServices::start(*session);
    if (!SDLControllerHub::shared()) GTEST_SKIP() << "SDL's controller subsystem is not available: " << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(RunTestSupport::waitFor([&] { return session->controllerConnected(); }, 10000));
    EXPECT_GT(session->sharedControllerState()->count(), 0u);
    SDL_JoystickDetachVirtual(index);
    EXPECT_TRUE(RunTestSupport::waitFor([&] { return !session->controllerConnected(); }, 10000));
}
