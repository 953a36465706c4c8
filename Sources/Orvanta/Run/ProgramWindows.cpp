/*
 * Owns the text and graphics window sessions for the whole application and registers the factories
 * that build the program windows around them. Opening a program window also opens it for the run.
 */
#include "Run/ProgramWindows.hpp"

#include "ExtensionProviders/MouseInfoProvider.hpp"
#include "Run/GraphicsWindowSession.hpp"
#include "Run/GraphicsWindowWindow.hpp"
#include "Run/ProgramRunFlow.hpp"
#include "Run/RuntimeSettingsDialog.hpp"
#include "Run/TextWindowSession.hpp"
#include "Run/TextWindowWindow.hpp"
#include "Shell/OrvantaWindowRegistry.hpp"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>

ProgramWindows& ProgramWindows::shared()
{
    // Created on the first call and parented to the application object, which deletes it.
    static ProgramWindows* windows = new ProgramWindows(QCoreApplication::instance());
    return *windows;
}

ProgramWindows::ProgramWindows(QObject* parent)
    : QObject(parent), textWindow_(new TextWindowSession(this)), graphicsWindow_(new GraphicsWindowSession(this))
{
}

ProgramWindows::~ProgramWindows()
{
    QElapsedTimer waited;
    waited.start();
    // Waits up to 1000 ms, checking every 10 ms, for runtime threads to end; if any remain, all C
    // output streams are flushed and _Exit ends the process at once, skipping static destructors
    // and atexit handlers.
    while (ProgramRunFlow::liveRuntimeThreads() > 0 && waited.elapsed() < 1000) {
        QThread::msleep(10);
    }
    if (ProgramRunFlow::liveRuntimeThreads() > 0) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

void ProgramWindows::registerWindows()
{
    OrvantaWindowRegistry& registry = OrvantaWindowRegistry::shared();
    registry.registerWindow(QStringLiteral("text-window"), [this] { return new TextWindowWindow(textWindow_); });
    registry.registerWindow(QStringLiteral("graphics-window"),
                            [this] { return new GraphicsWindowWindow(graphicsWindow_); });
    registry.registerWindow(QStringLiteral("settings"), [] { return new RuntimeSettingsDialog; });
}

void ProgramWindows::open(const QString& identifier)
{
    QWidget* window = OrvantaWindowRegistry::shared().openWindow(identifier);
    // The settings dialog has no run to follow and is only opened.
    if (auto* text = qobject_cast<TextWindowWindow*>(window)) {
        text->openForRun();
    } else if (auto* graphics = qobject_cast<GraphicsWindowWindow*>(window)) {
        graphics->openForRun();
    }
}
