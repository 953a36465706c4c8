#pragma once
// The desktop services the library providers use during runs, installed once by the application:
// the pointer reader of the mouse members and, on an X11 desktop, the keyboard service.
namespace ProgramPlatformServices {
void install();
} // namespace ProgramPlatformServices
