/*
 * Moves windows on X11 only; other platforms leave placement to the window system, while showing
 * and raising work everywhere.
 */
#include "Run/ProgramWindowPlacement.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace ProgramWindowPlacement {

bool canPlaceWindows() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void place(QWidget* window, double top, double left)
{
    // A null window, a non-finite coordinate or any platform other than xcb leaves the window
    // where it is.
    if (!window || !std::isfinite(top) || !std::isfinite(left) || !canPlaceWindows()) return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    constexpr double limit = 1.0e6; // far beyond any desktop, within what a window system takes
    const double x = std::clamp(left, -limit, limit);
    const double y = std::clamp(available.top() + top, -limit, limit);
    const QPoint current = window->pos();
    // Moves only when either coordinate is off by more than half a pixel, avoiding needless moves.
    if (std::abs(current.x() - x) > 0.5 || std::abs(current.y() - y) > 0.5)
        window->move(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

void bringForward(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ProgramWindowPlacement
