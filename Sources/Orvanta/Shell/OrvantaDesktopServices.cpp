/*
 * Hands paths to the desktop. openWithDefaultApplication spawns xdg-open. revealInFileManager asks
 * the file manager over D-Bus to show an item, and opens the item's folder with xdg-open instead
 * when the bus is down or the call fails.
 */
#include "Shell/OrvantaDesktopServices.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

bool OrvantaDesktopServices::openWithDefaultApplication(const QString& path)
{
    const QByteArray argument = QFile::encodeName(path);
    // A writable array, because the argument vector of posix_spawnp is char* const[].
    char program[] = "xdg-open";
    // "--" is not understood by xdg-open; a path beginning with "-" is made absolute instead.
    const QByteArray safe = argument.startsWith('-') ? QFile::encodeName(QFileInfo(path).absoluteFilePath()) : argument;
    char* arguments[] = {program, const_cast<char*>(safe.constData()), nullptr};
    pid_t child = 0;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // posix_spawnp searches PATH for xdg-open and passes this process's environment. false means
    // only that the spawn failed; xdg-open's own exit status is never checked.
    const int result = posix_spawnp(&child, program, nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) return false;
    // Reaped off the GUI thread so that it never lingers as a zombie.
    std::thread([child] {
        int status = 0;
        // The wait is retried when a signal interrupts waitpid; the exit status is discarded.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return true;
}

void OrvantaDesktopServices::revealInFileManager(const QString& path, const QDBusConnection& bus)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Without a bus connection the folder is opened instead, so the file itself is not selected.
    if (!bus.isConnected()) {
        openWithDefaultApplication(folder);
        return;
    }
    // Asynchronous throughout: a missing or hung file manager never holds the window.
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id; an empty string is sent for the id.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // The call times out after 5000 ms. The watcher has no parent and is freed by deleteLater once
    // the call finishes.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* finished) {
        // Error replies and timeouts both arrive as errors, so either one falls back to opening
        // the folder.
        if (finished->isError()) openWithDefaultApplication(folder);
        finished->deleteLater();
    });
}
