#pragma once
// Puts the debugger into a main window: the Debug button (in `buttonSlot`, else the command
// bar's execution group), the Debug panel, and the stop of a paused program when the window
// closes.
#include "Debugger/ProgramDebugger.hpp"

class OrvantaMainWindow;
class QWidget;

namespace DebuggerInstallation {

// Returns the window's debugger (a child of the window).
ProgramDebugger* install(OrvantaMainWindow& window, ProgramDebugger::RunFlowHooks hooks, QWidget* buttonSlot = nullptr);

} // namespace DebuggerInstallation
