// Validation and installation of the open package, and the review of a native package's
// dependencies before it may be host-linked.
#include "Workshop/LibraryBuilderWorkspace.hpp"

#include "Workshop/LibraryWorkshopDependencyQueue.hpp"

#include "Interpreter/BasicInterpreter.hpp"
#include "Packages/BasicModuleLoader.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Packages/BasicSwiftLibraryCompiler.hpp"
#include "Packages/BasicSwiftPackageDependencyInspector.hpp"

#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace fs = std::filesystem;

namespace {

// Paths go through the module loader's standard form so that the folder captured for a dependency
// review and the later open package URL are compared in one form.
fs::path standardized(const fs::path& path) { return BasicModuleLoader::standardizedPath(path); }

// The syntax report of a portable package's source, empty when it validates.
QString syntaxErrors(const std::string& source)
{
    // The source is checked under the name Main.sb. Each diagnostic becomes one line after a fixed
    // heading, so the report is empty only when there are no diagnostics.
    const auto diagnostics = BasicInterpreter::validate(source, "Main.sb");
    if (diagnostics.empty()) return {};
    QStringList reports;
    for (const auto& diagnostic : diagnostics) reports << QString::fromStdString(diagnostic.description());
    return QStringLiteral("The BASIC library has syntax errors:\n") + reports.join(u'\n');
}

} // namespace

// Each inspection not classified bundledORV adds a "name: detail" line. Any dependency the native
// manifest declares adds one more summary line with the count and a "name (requirement)" list. For
// example, one external inspection plus a manifest declaring A and B gives two lines. An empty
// list is what lets buildLibrary go on to link.
QStringList LibraryBuilderWorkspace::hostLinkDependencyBlockerDetails() const
{
    QStringList lines;
    for (const auto& inspection : state_.dependencyInspections)
        if (inspection.classification != BasicSwiftPackageDependencyClassification::bundledORV)
            lines << QString::fromStdString(inspection.name + ": " + inspection.detail);
    if (state_.packageManifest && !state_.packageManifest->dependencies.empty()) {
        QStringList declared;
        for (const auto& dependency : state_.packageManifest->dependencies)
            declared << QString::fromStdString(dependency.name + " (" + dependency.requirement + ")");
        lines << QStringLiteral("The .swlib manifest declares %1 package dependency/dependencies that the "
                                "source-linker does not restore or vendor: ")
                     .arg(state_.packageManifest->dependencies.size()) +
                declared.join(QStringLiteral(", "));
    }
    return lines;
}

// It does nothing without an open package, and it saves unsaved source first, stopping if that
// save fails. A .sblib package is only loaded, syntax-checked and recorded. A native package must
// pass the review gates, then be parsed, and only then is it handed to onBuildSwiftLibrary.
void LibraryBuilderWorkspace::buildLibrary()
{
    if (!state_.packageURL) return;
    if (state_.sourceIsDirty && !saveSource()) return;
    if (!state_.isSourceLibrary()) {
        // While a review runs, refreshDependencyInspections has emptied dependencyInspections, so
        // the blocker check below would see too few lines.
        if (state_.isInspectingDependencies) {
            setStatus(
                QStringLiteral("Dependency review is still running. Please wait for it to finish before linking."));
            return;
        }
        const QStringList blockers = hostLinkDependencyBlockerDetails();
        if (!blockers.isEmpty()) {
            showError(QStringLiteral("Host linking is blocked by external or unresolved dependencies. Open Package "
                                     "Settings for the full inventory.\n") +
                      blockers.join(u'\n'));
            return;
        }
    } else {
        BasicSourceLibraryPackageSource source;
        try {
            // The loader reports a bad package by throwing, and its message is appended to the
            // error shown.
            source = BasicSourceLibraryLoader::source(*state_.packageURL);
        } catch (const std::exception& error) {
            showError(QStringLiteral("ORV couldn't validate this .sblib package. ") +
                      QString::fromStdString(error.what()));
            return;
        }
        if (const QString errors = syntaxErrors(source.source); !errors.isEmpty()) {
            showError(errors);
            return;
        }
        // Only the manifest and the status change here. Source libraries need no compilation, so
        // the method ends without calling the build callback.
        update([&](LibraryWorkshopState& state) {
            state.sourceLibraryManifest = source.manifest;
            state.status = QStringLiteral("Validated and saved ") + QString::fromStdString(source.manifest.name) +
                QStringLiteral(". No native compilation is required.");
        });
        return;
    }
    try {
        // The parse may throw, so the state is updated only from a complete parse result.
        const BasicSwiftLibraryParseResult parsed = BasicSwiftLibraryCompiler().parse(*state_.packageURL);
        update([&](LibraryWorkshopState& state) {
            state.packageManifest = parsed.manifest();
            state.libraryEntries = parsed.entries();
            state.sourceFiles = LibraryWorkshopPackageLoading::sortedByFileName(parsed.sourceFiles());
            state.status = QStringLiteral("Source checked. ORV will ask you to approve compilation.");
        });
    } catch (const std::exception& error) {
        showError(QStringLiteral("ORV couldn't validate this library before building. ") +
                  QString::fromStdString(error.what()));
        return;
    }
    // The build request is optional. It receives the package URL and the current host build
    // configuration, after the parsed manifest and files are in the state.
    if (inputs_.onBuildSwiftLibrary) inputs_.onBuildSwiftLibrary(state_.packageURL, state_.hostBuildConfiguration);
}

// It repeats buildLibrary's source-library checks (save, load, syntax) and then copies the package
// into sourceLibraryFolder. The catalog is notified only after the install succeeds.
void LibraryBuilderWorkspace::installSourceLibrary()
{
    if (!state_.isSourceLibrary() || !state_.packageURL) return;
    if (state_.sourceIsDirty && !saveSource()) return;
    const QString failure = QStringLiteral("ORV couldn't install this .sblib package. ");
    BasicSourceLibraryPackageSource source;
    try {
        source = BasicSourceLibraryLoader::source(*state_.packageURL);
    } catch (const std::exception& error) {
        showError(failure + QString::fromStdString(error.what()));
        return;
    }
    if (const QString errors = syntaxErrors(source.source); !errors.isEmpty()) {
        showError(errors);
        return;
    }
    try {
        // The manifest's enabled flag decides whether the installed copy starts enabled, and the
        // status message below follows the same flag.
        BasicSourceLibraryLoader::install(*state_.packageURL, sourceLibraryFolder, source.manifest.enabled);
    } catch (const std::exception& error) {
        showError(failure + QString::fromStdString(error.what()));
        return;
    }
    if (inputs_.onCatalogChanged) inputs_.onCatalogChanged();
    const QString name = QString::fromStdString(source.manifest.name);
    setStatus(source.manifest.enabled ? QStringLiteral("Installed and enabled ") + name +
                      QStringLiteral(". Its top-level routines are now in IntelliSense and ready for the next "
                                     "BASIC run.")
                                      : QStringLiteral("Installed ") + name +
                      QStringLiteral(" in a disabled state. Enable it later from the source-library manager."));
}

void LibraryBuilderWorkspace::refreshDependencyInspections(const fs::path& packageFolder)
{
    // Each call takes a new revision, and messages from an older review compare unequal to it and
    // are dropped.
    state_.dependencyInspectionRevision += 1;
    const int revision = state_.dependencyInspectionRevision;
    const fs::path packagePath = standardized(packageFolder);
    const std::optional<fs::path> root =
        state_.projectRoot ? state_.projectRoot : LibraryWorkshopState::ownProjectRoot();
    std::optional<fs::path> resolutionBase;
    // The resolution base is the root's Extensions folder plus the package folder's name. For
    // example, root /r and package /x/Foo give /r/Extensions/Foo.
    if (root) resolutionBase = *root / "Extensions" / packageFolder.filename();
    // Old findings and errors are cleared before the review starts, so nothing from an earlier
    // package or revision stays visible while it runs.
    update([](LibraryWorkshopState& state) {
        state.isInspectingDependencies = true;
        state.dependencyInspectionProgress = QStringLiteral("Preparing dependency inspection…");
        state.dependencyInspectionError.reset();
        state.dependencyInspections.clear();
    });

    // Whether a message of this review still concerns what the workshop shows.
    const QPointer<LibraryBuilderWorkspace> self(this);
    // A message is current only while the workspace exists, no newer review has started, and the
    // same package (compared in standard form) is still open.
    const auto isCurrent = [self, revision, packagePath] {
        return self && self->state_.dependencyInspectionRevision == revision && self->state_.packageURL &&
            standardized(*self->state_.packageURL) == packagePath;
    };
    // This is the watchdog: if the review is still current and running when the timer fires, it is
    // marked stopped with an error quoting the last progress text. A result that arrives later
    // still replaces that error, because the final step checks only the revision.
    QTimer::singleShot(dependencyWatchdogMilliseconds, this, [this, isCurrent] {
        if (!isCurrent() || !state_.isInspectingDependencies) return;
        update([](LibraryWorkshopState& state) {
            state.isInspectingDependencies = false;
            state.dependencyInspectionError = QStringLiteral("The check exceeded 20 seconds while: ") +
                state.dependencyInspectionProgress +
                QStringLiteral(" The package has not been approved for linking. Retry "
                               "the check or close and reopen the library.");
        });
    });

    // An injected inspector takes the place of the package inspector's static dependencies
    // function when one is set.
    DependencyInspector inspect =
        inspectDependencies ? inspectDependencies : &BasicSwiftPackageDependencyInspector::dependencies;
    // The job captures only copies and the guarded pointer, and it reaches the workspace only
    // through steps posted back to the workspace's thread.
    LibraryWorkshopDependencyQueue::submit([self, isCurrent, revision, packagePath, root, resolutionBase, inspect] {
        // Each step is queued onto the workspace's thread and is skipped when the workspace is
        // already gone.
        const auto onMain = [self](std::function<void()> step) {
            if (self) QMetaObject::invokeMethod(self.data(), std::move(step), Qt::QueuedConnection);
        };
        // The inspection runs on the dependency queue, and each progress message is forwarded to
        // the workspace as its own step.
        auto result = inspect(packagePath, root, resolutionBase, [&](const std::string& message) {
            onMain([self, isCurrent, message] {
                // Progress is ignored once the review is superseded, the package has changed, or
                // the watchdog has already stopped it.
                if (!isCurrent() || !self->state_.isInspectingDependencies) return;
                self->update([&](LibraryWorkshopState& state) {
                    state.dependencyInspectionProgress = QString::fromStdString(message);
                });
            });
        });
        onMain([self, isCurrent, revision, result = std::move(result)] {
            // A newer review owns the running flag and the findings, so a stale result changes
            // nothing.
            if (!self || self->state_.dependencyInspectionRevision != revision) return;
            // With the same revision but a different package, or a source library now open, the
            // findings are dropped but the running flag is still cleared.
            const bool showsThisPackage = isCurrent() && !self->state_.isSourceLibrary();
            self->update([&](LibraryWorkshopState& state) {
                if (showsThisPackage) {
                    state.dependencyInspections = result;
                    state.dependencyInspectionError.reset();
                }
                state.isInspectingDependencies = false;
            });
        });
    });
}

// After a manifest edit is saved, the open package is reloaded according to which manifest was
// saved. Any throw shows an error and skips the editor revision bump, the status change and the
// catalog notice.
void LibraryBuilderWorkspace::handlePackageManifestSaved(
    const std::optional<BasicSwiftLibraryManifest>& nativeManifest,
    const std::optional<BasicSourceLibraryManifest>& sourceManifest)
{
    if (!state_.packageURL) return;
    const fs::path package = *state_.packageURL;
    try {
        if (nativeManifest) {
            const BasicSwiftLibraryParseResult parsed = BasicSwiftLibraryCompiler().parse(package);
            update([&](LibraryWorkshopState& state) { state.packageManifest = parsed.manifest(); });
            // The new review runs in the background. hostLinkDependencyBlockerDetails reads its
            // findings together with the manifest stored just above.
            refreshDependencyInspections(package);
            const auto files = LibraryWorkshopPackageLoading::sortedByFileName(parsed.sourceFiles());
            update([&](LibraryWorkshopState& state) {
                state.libraryEntries = parsed.entries();
                state.sourceFiles = files;
            });
            // A package with no source files keeps the previous sourceURL and editor text.
            if (!files.empty()) {
                update([&](LibraryWorkshopState& state) { state.sourceURL = files.front(); });
                const QString text = LibraryWorkshopPackageLoading::readUTF8(files.front());
                update([&](LibraryWorkshopState& state) {
                    state.sourceText = text;
                    state.sourceIsDirty = false;
                });
            }
        } else if (sourceManifest) {
            const BasicSourceLibraryPackageSource source = BasicSourceLibraryLoader::source(package);
            // The entry path comes from the saved manifest passed in, while the stored manifest is
            // the one just loaded from the package.
            const fs::path entry = standardized(package / sourceManifest->entry);
            update([&](LibraryWorkshopState& state) {
                state.sourceLibraryManifest = source.manifest;
                state.sourceText = QString::fromStdString(source.source);
                state.sourceURL = entry;
                state.sourceFiles = {entry};
                state.sourceIsDirty = false;
            });
        }
    } catch (const std::exception& error) {
        showError(QStringLiteral("Manifest saved, but ORV could not refresh the package: ") +
                  QString::fromStdString(error.what()));
        return;
    }
    update([](LibraryWorkshopState& state) {
        // The revision bump happens only on success, so the manifest editor is told to reload only
        // from a validated package.
        state.manifestEditorRevision += 1;
        state.status = QStringLiteral("Package manifest saved and validated.");
    });
    if (inputs_.onCatalogChanged) inputs_.onCatalogChanged();
}
