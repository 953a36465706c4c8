/*
 * Installs the desktop services that library providers use during runs: a pointer reader for the
 * mouse members, a keyboard service on the xcb platform only, the sound and clipboard services,
 * and the controller monitors feeding the shared GraphicsWindow session. Each install call
 * replaces the providers' services, and the controller services start only on the first call.
 */
#include "Run/ProgramPlatformServices.hpp"

#include "Devices/X11KeyboardService.hpp"
#include "ExtensionProviders/BasicPlatformServices.hpp"
#include "ExtensionProviders/MouseInfoProvider.hpp"
#include "Run/GuiThreadCall.hpp"
#include "Run/ProgramControllerServices.hpp"
#include "Run/ProgramDesktopServices.hpp"
#include "Run/ProgramWindows.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

std::optional<MousePointerReading> readPointerOnGuiThread()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return std::nullopt;
    }
    const QPoint position = QCursor::pos(screen);
    const double height = screen->geometry().height();
    // Y is flipped so that it counts up from the screen's bottom edge. Example: on a screen 900
    // pixels high, a cursor at y 100 reads as 800.
    return MousePointerReading{static_cast<double>(position.x()), height - position.y(), height};
}

// Runtime threads ask the GUI thread, which owns the pointer.
std::optional<MousePointerReading> readPointer()
{
    // With no application object the reading is empty, the same answer as when there is no primary
    // screen.
    return callOnGuiThread(std::optional<MousePointerReading>(), readPointerOnGuiThread);
}

} // namespace

void ProgramPlatformServices::install()
{
    MouseInfoProvider::setSharedPointerReader(readPointer);
    // The X11 keyboard service is installed only when Qt runs on xcb; elsewhere the providers keep
    // their current keyboard service.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        BasicPlatformServices::setKeyboardService(std::make_shared<X11KeyboardService>());
    }
    BasicPlatformServices::setSoundService(std::make_shared<ProgramSoundService>());
    BasicPlatformServices::setClipboardService(std::make_shared<ProgramClipboardService>());
    // Controllers feed the GraphicsWindow session owned by ProgramWindows.
    ProgramControllerServices::start(ProgramWindows::shared().graphicsWindow());
}
