#pragma once
// Handing files to the desktop: their default application, and the file manager showing a file.
#include <QDBusConnection>
#include <QString>

namespace OrvantaDesktopServices {
// Starts `xdg-open` with the path (no shell). False when it could not be started.
bool openWithDefaultApplication(const QString& path);
// Asks the file manager on `bus` to show the file selected (org.freedesktop.FileManager1);
// without such a service, opens the file's folder instead. Never waits for the file manager.
void revealInFileManager(const QString& path, const QDBusConnection& bus = QDBusConnection::sessionBus());
} // namespace OrvantaDesktopServices
