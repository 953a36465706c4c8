/*
 * Takes a package path (given or picked in a dialog), checks that it ends in .swlib and parses it,
 * then stores the package, its build configuration and a trust summary as pending fields in the
 * window state and sets the trust-confirmation flag. The constructor's connection to the state's
 * changed signal reacts to that flag by opening a warning box, or by refreshing its text if one is
 * already open. Approving hands the pending package to compilePendingSwiftLibrary, which runs the
 * link script and the install on a detached thread and posts the outcome back to finish on the GUI
 * thread. Declining clears the pending package, so compiling only works after an inspection has
 * stored one.
 */
#include "Workshop/LibraryHostLink.hpp"

#include "LibraryCatalog/LibraryCatalogStore.hpp"
#include "Shell/OrvantaMainWindowState.hpp"

#include "Packages/BasicSwiftLibraryCompiler.hpp"
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"
#include "Packages/BasicSwiftLibraryTemplateCreator.hpp"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStringList>

#include <thread>

namespace fs = std::filesystem;

namespace {

using Field = OrvantaStateField;

// Appended after the trust summary each time the box text is set. The two leading newlines keep it
// in a separate paragraph.
const QString trustWarning = QStringLiteral(
    "\n\nSwift source is executable code. ORV will link the reviewed source into its signed, sandboxed native host "
    "and rebuild the app. The rebuilt app must be relaunched before the library can run.");

// Runs the checkout's script with an explicit argument list (no shell parses anything), drains its
// merged output without keeping it, and tells whether it exited with status 0.
bool runHostLinkScript(const fs::path& root, const fs::path& package, const QString& configuration)
{
    // A local QProcess blocks the calling thread until the script exits, so it is only called from
    // the worker thread.
    QProcess process;
    process.setProgram(QStringLiteral("/bin/bash"));
    // Argument order is the script path under root/Scripts, then the package path, then the
    // configuration string.
    process.setArguments({QString::fromStdString((root / "Scripts" / "link-swlib-and-rebuild.sh").string()),
                          QString::fromStdString(package.string()), configuration});
    // The script runs with the checkout root as its working directory.
    process.setWorkingDirectory(QString::fromStdString(root.string()));
    // stdout and stderr share one channel, so a single readAll drains both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    // A timeout of -1 waits for the start without limit. A script that cannot start counts as a
    // failed link.
    if (!process.waitForStarted(-1)) return false;
    while (process.state() != QProcess::NotRunning) {
        // The wait returns after at most one second even with no output, so the loop regularly
        // re-checks whether the process has ended. Reading and discarding the output keeps the
        // pipe from filling up and stalling the script.
        process.waitForReadyRead(1000);
        process.readAll();
    }
    // Drains any output written between the last read and the exit.
    process.readAll();
    // A crash counts as failure even when the reported exit code is 0.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The libraries panel is always selected. The library-builder workspace is selected only when
// workspaceToo is true, and every call in this file passes true.
void setSelectedPanels(OrvantaMainWindowState& state, bool workspaceToo)
{
    state.set(state.selectedPanel, OrvantaPanel::libraries, Field::selectedPanel);
    if (workspaceToo) state.set(state.selectedWorkspace, OrvantaWorkspace::libraryBuilder, Field::selectedWorkspace);
}

} // namespace

LibraryHostLink::LibraryHostLink(OrvantaMainWindowState& state, QWidget* window)
    : QObject(window), state_(state), window_(window)
{
    // By default the root is found from this source file's compile-time path. Assigning
    // locateProjectRoot replaces that search.
    locateProjectRoot = [] { return BasicSwiftLibraryTemplateCreator::locateOrvantaProjectRoot(__FILE__); };
    connect(&state_, &OrvantaMainWindowState::changed, this, [this](Field field) {
        // Only the link field with the flag set opens or updates the box. The later touches in
        // presentConfirmation and finish clear the flag first, so they are ignored here.
        if (field != Field::swiftLibraryLink || !state_.showingSwiftLibraryTrustConfirmation) return;
        // A newer inspection while the question is open replaces what it shows.
        if (confirmation_) {
            // confirmation_ is a QPointer, so once a closed box deletes itself this is null and a
            // fresh box is presented instead.
            confirmation_->setInformativeText(state_.pendingSwiftLibraryDetails + trustWarning);
        } else {
            presentConfirmation();
        }
    });
}

// With no path the user picks one, and that pick is always inspected as "release". A given path
// keeps the caller's configuration.
void LibraryHostLink::build(const std::optional<fs::path>& packageURL, const QString& configuration)
{
    if (!packageURL) {
        chooseSwiftLibraryPackage();
        return;
    }
    inspectSwiftLibraryPackage(*packageURL, configuration);
}

void LibraryHostLink::chooseSwiftLibraryPackage()
{
    // An assigned choosePackage replaces the dialog entirely, and an empty result from it means
    // the user cancelled.
    std::optional<fs::path> chosen;
    if (choosePackage) {
        chosen = choosePackage();
    } else {
        QFileDialog dialog(window_, QStringLiteral("Open Native Swift Library"));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Inspect Package"));
        // AnyFile lets a package directory name be chosen. Whether it really is a .swlib is
        // checked only during inspection.
        dialog.setFileMode(QFileDialog::AnyFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = fs::path(dialog.selectedFiles().front().toStdString());
    }
    if (chosen) inspectSwiftLibraryPackage(*chosen, QStringLiteral("release"));
}

// Builds five lines: name · version; file and member counts; capabilities; dependencies;
// configuration. An empty capability or dependency list reads "none declared".
QString LibraryHostLink::trustSummary(const BasicSwiftLibraryParseResult& parsed, const QString& configuration)
{
    const BasicSwiftLibraryManifest& manifest = parsed.manifest();
    QStringList capabilities;
    for (const std::string& capability : manifest.capabilities) capabilities << QString::fromStdString(capability);
    QStringList dependencies;
    for (const auto& dependency : manifest.dependencies)
        dependencies << QString::fromStdString(dependency.name + " (" + dependency.requirement + ")");
    const QString none = QStringLiteral("none declared");
    QString shownConfiguration = configuration;
    // Only the first letter is raised, for example "debug" becomes "Debug". An empty configuration
    // stays empty.
    if (!shownConfiguration.isEmpty()) shownConfiguration[0] = shownConfiguration[0].toUpper();
    return QStringList{
        QString::fromStdString(manifest.name + " · " + manifest.version),
        QStringLiteral("%1 Swift source file(s) · %2 IntelliSense member(s)")
            .arg(parsed.sourceFiles().size())
            .arg(parsed.entries().size()),
        QStringLiteral("Requested OS capabilities: ") +
            (capabilities.isEmpty() ? none : capabilities.join(QStringLiteral(", "))),
        QStringLiteral("Declared dependencies: ") +
            (dependencies.isEmpty() ? none : dependencies.join(QStringLiteral(", "))),
        QStringLiteral("Host build configuration: ") + shownConfiguration,
    }
        .join(u'\n');
}

// A bad extension or a failed parse leaves the pending fields and the flag unchanged and only
// reports the problem. A successful parse replaces any earlier pending package.
void LibraryHostLink::inspectSwiftLibraryPackage(const fs::path& selection, const QString& configuration)
{
    const fs::path package = BasicSwiftLibraryCompiler::packageURL(selection);
    std::string extension = package.extension().string();
    // The extension is lowercased byte by byte, so ".SWLIB" also passes.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    LibraryCatalogStore* catalog = state_.libraryCatalog;
    if (extension != ".swlib") {
        if (catalog) catalog->setMessage(QStringLiteral("Choose a directory ending in .swlib."));
        setSelectedPanels(state_, true);
        return;
    }
    std::optional<BasicSwiftLibraryParseResult> parsed;
    try {
        // The parse result has no default state, so it is built in place inside the try block, and
        // the optional is only read once the parse succeeds.
        parsed.emplace(BasicSwiftLibraryCompiler().parse(package));
    } catch (const std::exception& error) {
        if (catalog)
            catalog->setMessage(QStringLiteral("Swift library parse failed: ") + QString::fromStdString(error.what()));
        state_.set(state_.statusMessage, QStringLiteral("Swift library parse failed"), Field::statusMessage);
        setSelectedPanels(state_, true);
        return;
    }
    // Any value other than exactly "debug" becomes "release", so "Debug" or an empty string both
    // give "release".
    const QString normalised = configuration == QStringLiteral("debug") ? configuration : QStringLiteral("release");
    // All the pending fields are written before the touch on the link field, so the handler that
    // opens the box sees the details and the flag together.
    state_.pendingSwiftLibraryPackageURL = package;
    state_.pendingSwiftLibraryBuildConfiguration = normalised;
    state_.pendingSwiftLibraryDetails = trustSummary(*parsed, normalised);
    state_.showingSwiftLibraryTrustConfirmation = true;
    state_.touch(Field::swiftLibraryLink);
    state_.set(state_.statusMessage,
               QStringLiteral("Parsed ") + QString::fromStdString(parsed->manifest().name) +
                   QStringLiteral(" · awaiting compile approval"),
               Field::statusMessage);
    setSelectedPanels(state_, true);
}

void LibraryHostLink::presentConfirmation()
{
    // NoButton leaves only the two buttons added below.
    auto* confirmation = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Trust and link this Swift library into the native host?"),
        QStringLiteral("Trust and link this Swift library into the native host?"), QMessageBox::NoButton, window_);
    confirmation->setObjectName(QStringLiteral("swiftLibraryTrustConfirmation"));
    confirmation->setInformativeText(state_.pendingSwiftLibraryDetails + trustWarning);
    QPushButton* link =
        confirmation->addButton(QStringLiteral("Link Trusted Source & Rebuild Host"), QMessageBox::DestructiveRole);
    QPushButton* cancel = confirmation->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so pressing Return or Escape declines.
    confirmation->setDefaultButton(cancel);
    confirmation->setEscapeButton(cancel);
    // The box deletes itself after closing, which is what turns confirmation_ back to null.
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    confirmation_ = confirmation;
    // Only a click on the link button approves. Cancel, Escape or closing the box drops the
    // pending package. The flag is cleared before the touch so the state handler does not reopen
    // the box, and compiling starts after that touch.
    connect(confirmation, &QMessageBox::finished, this, [this, confirmation, link] {
        const bool approved = confirmation->clickedButton() == link;
        state_.showingSwiftLibraryTrustConfirmation = false;
        if (!approved) state_.pendingSwiftLibraryPackageURL.reset();
        state_.touch(Field::swiftLibraryLink);
        if (approved) compilePendingSwiftLibrary();
    });
    // open() is window-modal and returns at once, so the answer arrives only through the finished
    // connection.
    confirmation->open();
}

void LibraryHostLink::compilePendingSwiftLibrary()
{
    // The pending path is taken and then cleared, so a second call with nothing pending does
    // nothing and no package is linked twice.
    if (!state_.pendingSwiftLibraryPackageURL) return;
    const fs::path package = *state_.pendingSwiftLibraryPackageURL;
    state_.pendingSwiftLibraryPackageURL.reset();
    state_.isBuildingSwiftLibrary = true;
    state_.touch(Field::swiftLibraryLink);
    state_.set(state_.statusMessage, QStringLiteral("Linking Swift source into native host…"), Field::statusMessage);
    // An unassigned locateProjectRoot is treated the same as a root that could not be found.
    const std::optional<fs::path> root = locateProjectRoot ? locateProjectRoot() : std::nullopt;
    // With no checkout the building flag is raised and then lowered again, and no thread starts.
    if (!root) {
        if (state_.libraryCatalog)
            state_.libraryCatalog->setMessage(QStringLiteral(
                "The ORV project folder could not be located. Open the project folder and retry host-linking."));
        state_.set(state_.statusMessage, QStringLiteral("Native host project unavailable"), Field::statusMessage);
        state_.isBuildingSwiftLibrary = false;
        state_.touch(Field::swiftLibraryLink);
        return;
    }
    const QString configuration = state_.pendingSwiftLibraryBuildConfiguration;
    // The QPointer lets the posted result be dropped if this object is destroyed while the thread
    // is still running.
    const QPointer<LibraryHostLink> self(this);
    // Everything the thread needs is captured by value, so it never reads state_ or this object's
    // members.
    std::thread([self, package, root = *root, configuration, storeFolder = installedStoreFolder] {
        std::optional<QString> linkedName;
        try {
            // The package is parsed again and installed only after the script succeeds. Per the
            // header, passing true installs it enabled.
            if (runHostLinkScript(root, package, configuration)) {
                const BasicSwiftLibraryParseResult parsed = BasicSwiftLibraryCompiler().parse(package);
                BasicSwiftLibraryInstalledStore(storeFolder).installHostLinkedPackage(package, parsed, true);
                linkedName = QString::fromStdString(parsed.manifest().name);
            }
        } catch (const std::exception&) {
            // An exception from either the parse or the install gives the same empty result as a
            // script failure.
            linkedName.reset(); // every failure reads the same
        }
        // The lambda is queued on the application object, so finish runs on the GUI thread's event
        // loop rather than on the worker thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, linkedName] {
                if (self) self->finish(linkedName);
            },
            Qt::QueuedConnection);
    }).detach();
}

// linkedName holds the package's manifest name on success and is empty on any failure.
void LibraryHostLink::finish(std::optional<QString> linkedName)
{
    LibraryCatalogStore* catalog = state_.libraryCatalog;
    if (linkedName) {
        if (catalog) {
            catalog->refresh();
            catalog->setMessage(QStringLiteral("Added ") + *linkedName +
                                QStringLiteral(". Quit and reopen Orvanta to finish loading this native library."));
        }
        // The output list is copied and extended, then stored through state_.set so the output
        // field is reported as changed.
        QStringList output = state_.output;
        output << QStringLiteral("Library added: ") + *linkedName;
        state_.set(state_.output, output, Field::output);
        state_.set(state_.statusMessage, QStringLiteral("Library added · reopen Orvanta to use it"),
                   Field::statusMessage);
    } else {
        if (catalog)
            catalog->setMessage(
                QStringLiteral("Orvanta couldn't add this library. Check that the package is valid, then try again."));
        state_.set(state_.statusMessage, QStringLiteral("Library couldn't be added"), Field::statusMessage);
    }
    // Only the panel is re-selected here. The workspace is left as it is.
    state_.set(state_.selectedPanel, OrvantaPanel::libraries, Field::selectedPanel);
    state_.isBuildingSwiftLibrary = false;
    state_.touch(Field::swiftLibraryLink);
    // linkFinished fires after the state already shows the outcome and the building flag is
    // cleared.
    emit linkFinished(linkedName.has_value());
}
