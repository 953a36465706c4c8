#pragma once
// The desktop services the library providers use during runs, installed once by the application:
// the pointer reader of the mouse members, on an X11 desktop the keyboard service, and the game
// controller monitors that feed the application's GraphicsWindow session.
namespace ProgramPlatformServices {
void install();
} // namespace ProgramPlatformServices
