/*
 * Starts the process. It sets up the Qt application and its look, parses the command line, and
 * uses the instance channel either to hand the open paths to a running instance and quit, or to
 * become the listening instance. The listening instance registers window kinds and run services
 * and queues its own open requests. It then builds the main window for the launch mode and, for
 * each later request from the channel, queues the paths and raises that window.
 */
#include "Shell/OrvantaApplication.hpp"

#include "Debugger/DebuggerInstallation.hpp"
#include "Run/ProgramPlatformServices.hpp"
#include "Run/ProgramWindows.hpp"
#include "Run/RunFlowInstallation.hpp"
#include "Run/RunInstalledNativeLibraries.hpp"
#include "Sharing/SharingInstallation.hpp"
#include "Shell/ORVFinderDocumentOpenQueue.hpp"
#include "Shell/OrvantaCommandLine.hpp"
#include "Shell/OrvantaInstanceChannel.hpp"
#include "Shell/OrvantaLaunchMode.hpp"
#include "Shell/OrvantaMainWindow.hpp"
#include "Shell/OrvantaWindowRegistry.hpp"
#include "Workshop/WorkshopInstallation.hpp"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

namespace {
// A function-local static, built on first use, so setting the factory from any code does not
// depend on the order of static initialisation.
std::function<QWidget*()>& standaloneFactory()
{
    static std::function<QWidget*()> factory;
    return factory;
}
} // namespace

void OrvantaApplication::setStandaloneWindowFactory(std::function<QWidget*()> factory)
{
    standaloneFactory() = std::move(factory);
}

QWidget* OrvantaApplication::makeMainSceneWindow()
{
    const OrvantaLaunchMode mode = OrvantaLaunchMode::current();
    // The editor window gets its sharing, run, debugger and workshop parts. The debugger needs the
    // flow that the run installation returns, so run is installed before the debugger.
    if (!mode.isStandalone) {
        auto* window = new OrvantaMainWindow;
        SharingInstallation::install(*window);
        ProgramRunFlow* flow = RunFlowInstallation::install(*window);
        DebuggerInstallation::install(*window, *flow);
        WorkshopInstallation::install(*window);
        return window;
    }
    // Without a registered factory, a plain QWidget is used; it is still titled with the mode's
    // display name and sized.
    QWidget* window = standaloneFactory() ? standaloneFactory()() : new QWidget;
    window->setWindowTitle(mode.displayName);
    window->resize(620, 360);
    window->setMinimumSize(430, 250);
    return window;
}

int OrvantaApplication::main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QApplication::setOrganizationDomain(QStringLiteral("orvanta.io"));
    QApplication::setDesktopFileName(QStringLiteral("io.orvanta.Orvanta"));
    // The light look whatever the desktop's appearance.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());

    // mid(1) drops the program's own path, which parse expects to be absent.
    const OrvantaCommandLine commandLine = OrvantaCommandLine::parse(QApplication::arguments().mid(1));
    OrvantaCommandLine::setProcessProgramArguments(commandLine.programArguments);

    OrvantaInstanceChannel channel(OrvantaInstanceChannel::defaultSocketPath());
    // When handOff succeeds, this process exits with 0 before registering anything or creating a
    // window.
    if (channel.handOff(commandLine.openPaths)) return 0;
    // Two launches at once: the one that lost the race to listen hands off to the winner.
    if (!channel.listen() && channel.handOff(commandLine.openPaths)) return 0;

    registerOrvantaShellWindows();
    ProgramWindows::shared().registerWindows();
    ProgramPlatformServices::install();
    // The native libraries of runs: the installed store, each library in its own Brisola.
    RunNativeLibraryLoader::setShared(std::make_shared<RunInstalledNativeLibraries>());
    // Requests that arrive before the window exists wait in the queue.
    deliverOpenRequests(commandLine.openPaths);
    // QPointer turns null once the window is deleted, and WA_DeleteOnClose deletes it on close.
    // The check in the lambda therefore keeps later requests from touching a destroyed window.
    QPointer<QWidget> window = makeMainSceneWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda captures the local window by reference. This works because exec runs inside this
    // function, so the local outlives the event loop that delivers openRequested.
    QObject::connect(&channel, &OrvantaInstanceChannel::openRequested, &application,
                     [&window](const QStringList& paths) {
                         deliverOpenRequests(paths);
                         if (window) {
                             window->show();
                             window->raise();
                             window->activateWindow();
                         }
                     });
    window->show();
    return QApplication::exec();
}
