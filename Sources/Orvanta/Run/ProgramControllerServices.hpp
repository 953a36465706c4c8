#pragma once
// Game controllers for every run: SDL's controllers and, while the settings switch is on, wired
// GIP pads over USB, written into the GraphicsWindow session's controller state and passed to
// the running program as input events. Started once by the application, on the GUI thread.
class GraphicsWindowSession;

namespace ProgramControllerServices {
// Lives until the application object goes.
void start(GraphicsWindowSession& session);
} // namespace ProgramControllerServices
