#pragma once
// Puts the run flow into a main window: the execution controls, the Windows menu and the Output
// button in the command bar, the Output panel, the docked program windows pane, the menu bar's
// dock toggle and the "Orvanta.runProgram" handler.
#include <QString>

#include <functional>

class GraphicsWindowSession;
class OrvantaMainWindow;
class ProgramRunFlow;
class TextWindowSession;

namespace RunFlowInstallation {

// Returns the window's flow (a child of the window). `openWindow` opens separate program windows.
ProgramRunFlow* install(OrvantaMainWindow& window, TextWindowSession& textWindow, GraphicsWindowSession& graphicsWindow,
                        std::function<void(const QString&)> openWindow);

// The same with the application's sessions and windows.
ProgramRunFlow* install(OrvantaMainWindow& window);

} // namespace RunFlowInstallation
