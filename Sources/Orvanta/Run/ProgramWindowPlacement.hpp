#pragma once
// Puts a program window where the program asked: `left` from the screen's left edge, `top`
// below the top of the screen's available area. Only the X11 platform honours moves.
class QWidget;

namespace ProgramWindowPlacement {
bool canPlaceWindows();
void place(QWidget* window, double top, double left);
// Shows a hidden window in front and gives it the keyboard.
void bringForward(QWidget* window);
} // namespace ProgramWindowPlacement
