#pragma once
// Puts the debugger into a main window: the Debug button (in `buttonSlot`, else the command
// bar's execution group), the Debug panel, and the stop of a paused program when the window
// closes.
#include "Debugger/ProgramDebugger.hpp"

class OrvantaMainWindow;
class ProgramRunFlow;
class QWidget;

namespace DebuggerInstallation {

// Returns the window's debugger (a child of the window).
ProgramDebugger* install(OrvantaMainWindow& window, ProgramDebugger::RunFlowHooks hooks, QWidget* buttonSlot = nullptr);

// The same over the window's run flow, with the button in the Debug button's place of its
// execution controls.
ProgramDebugger* install(OrvantaMainWindow& window, ProgramRunFlow& flow);

} // namespace DebuggerInstallation
