/*
 * Runs the shelf's package commands: download, restore from a cached archive, update check,
 * review, update install, open and pin. Each long step sets busy flags in the model's state and
 * runs the blocking work through runInBackground, with its own copies of the client and store. Its
 * answer callback writes the result into the state in one update, and both outcomes clear the
 * flags. Finished pairs a step's answer with the store's records and archives, read on the worker
 * right after the step, so the state shows the store as that step left it.
 */
#include "Shelf/ORVRegistryShelfInstalls.hpp"

#include "Shelf/ORVRegistryShelfBrowser.hpp"
#include "Shelf/ORVRegistryShelfDownload.hpp"
#include "Shelf/ORVRegistryShelfInstalledSection.hpp"
#include "Shelf/ORVRegistryShelfInstaller.hpp"
#include "Shelf/ORVRegistryShelfModel.hpp"
#include "Shelf/ORVRegistryShelfRestorePoints.hpp"
#include "Shelf/ORVRegistryShelfUpdateRow.hpp"
#include "Shelf/ORVRegistryShelfUpdates.hpp"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// What a finished step hands back: its own answer and the store as it now stands.
template <typename Answer> struct Finished {
    Answer answer;
    std::vector<ORVRegistryInstalledPackageRecord> records;
    std::vector<ORVRegistryCachedPackageArchive> archives;
};

// The answer argument is computed before this body reads the store, so the records and archives
// include whatever the step changed.
template <typename Answer> Finished<Answer> finished(Answer answer, const ORVRegistryInstalledPackageStore& store)
{
    return {std::move(answer), store.records(), store.cachedArchives()};
}

} // namespace

// Parented to the model, so it is deleted with the model.
ORVRegistryShelfInstalls::ORVRegistryShelfInstalls(ORVRegistryShelfModel& model) : QObject(&model), model_(model) { }

ORVRegistryShelfInstalls& ORVRegistryShelfInstalls::attach(ORVRegistryShelfModel& model,
                                                           ORVRegistryShelfBrowser& browser)
{
    // Owned by the model through the QObject parent. The raw pointers captured below stay valid
    // for as long as the model exists.
    auto* installs = new ORVRegistryShelfInstalls(model);
    model.actions.downloadSelectedPackage = [installs] { installs->downloadSelectedPackage(); };
    model.actions.checkForUpdates = [installs] { installs->checkForPackageUpdates(); };
    browser.setInstalledSection(new ORVRegistryShelfInstalledSection(model, *installs));
    // Each update row the browser asks for is wired to the same model and installs object.
    browser.setUpdateRowFactory([&model, installs](const ORVRegistryPackageUpdateCandidate& candidate) {
        return new ORVRegistryShelfUpdateRow(model, *installs, candidate);
    });
    return *installs;
}

// Reads the store before the update, so the update lambda only moves values. Used after failures
// and pin changes, which carry no Finished snapshot.
void ORVRegistryShelfInstalls::rereadStore()
{
    const auto& store = model_.inputs().installedStore;
    auto records = store.records();
    auto archives = store.cachedArchives();
    model_.update([&](ORVRegistryShelfState& state) {
        state.installedPackages = std::move(records);
        state.cachedArchives = std::move(archives);
    });
}

void ORVRegistryShelfInstalls::downloadSelectedPackage()
{
    const ORVRegistryShelfState& current = model_.state();
    // With no package or version selected, the call does nothing and shows no message.
    if (!current.selectedPackage || current.selectedVersion.empty()) return;
    // Copied out because update may change the state the reference points to.
    const ORVRegistryPackageSummary package = *current.selectedPackage;
    const std::string version = current.selectedVersion;
    model_.update([&](ORVRegistryShelfState& state) {
        state.isDownloading = true;
        // A previous failure's message is cleared so it does not stay up during the new attempt.
        state.errorMessage.clear();
        state.statusMessage = ORVRegistryShelfDownload::downloadingStatus(package, version);
    });

    using Result = Finished<ORVRegistryShelfDownload::InstalledPackage>;
    model_.runInBackground<Result>(
        [client = model_.inputs().client, store = model_.inputs().installedStore, package, version]() mutable {
            return finished(ORVRegistryShelfDownload::downloadAndInstall(client, store, package, version), store);
        },
        [this](Result result) {
            // The folder is copied out before the update moves the other fields, then handed over
            // once the state shows the installation.
            const fs::path folder = result.answer.packageFolder;
            model_.update([&](ORVRegistryShelfState& state) {
                state.installedPackages = std::move(result.records);
                state.cachedArchives = std::move(result.archives);
                state.statusMessage = ORVRegistryShelfDownload::installedStatus(result.answer);
                state.isDownloading = false;
            });
            model_.handOverDownloadedPackage(folder);
        },
        [this](const std::string& error) {
            model_.update([&](ORVRegistryShelfState& state) {
                state.errorMessage = error;
                state.isDownloading = false;
            });
        });
}

void ORVRegistryShelfInstalls::restoreCachedArchive(const ORVRegistryCachedPackageArchive& archive)
{
    // The same guard that disables the restore buttons, checked again here, since a click can
    // arrive while the state is changing.
    if (model_.state().isDownloading || model_.state().updatingPackageSlug) return;
    model_.update([&](ORVRegistryShelfState& state) {
        state.isDownloading = true;
        state.errorMessage.clear();
        state.statusMessage = ORVRegistryShelfRestorePoints::verifyingStatus(archive);
    });

    using Result = Finished<ORVRegistryShelfRestorePoints::RestoredPackage>;
    model_.runInBackground<Result>(
        [store = model_.inputs().installedStore, archive]() mutable {
            return finished(ORVRegistryShelfRestorePoints::restoreCachedArchive(store, archive), store);
        },
        [this, archive](Result result) {
            model_.update([&](ORVRegistryShelfState& state) {
                state.installedPackages = std::move(result.records);
                state.cachedArchives = std::move(result.archives);
                state.statusMessage = ORVRegistryShelfRestorePoints::restoredStatus(result.answer, archive);
                state.isDownloading = false;
            });
        },
        [this](const std::string& error) {
            model_.update([&](ORVRegistryShelfState& state) {
                state.errorMessage = error;
                state.statusMessage = ORVRegistryShelfRestorePoints::failedStatus;
                state.isDownloading = false;
            });
            // A failure brings no snapshot, so the store is read again to keep the state matching
            // it.
            rereadStore();
        });
}

void ORVRegistryShelfInstalls::checkForPackageUpdates()
{
    model_.runInBackground<ORVRegistryShelfUpdates::Check>(
        [client = model_.inputs().client, store = model_.inputs().installedStore,
         installed = model_.state().installedPackages] {
            return ORVRegistryShelfUpdates::checkForPackageUpdates(client, store, installed);
        },
        [this](ORVRegistryShelfUpdates::Check check) {
            model_.update([&](ORVRegistryShelfState& state) {
                // The candidates are replaced even when some checks failed. Failures set only the
                // error message and leave the status unchanged.
                state.updateCandidates = check.candidates;
                state.isCheckingUpdates = false;
                if (!check.failures.empty()) {
                    state.errorMessage = ORVRegistryShelfUpdates::checkErrorMessage(check);
                } else {
                    state.statusMessage = ORVRegistryShelfUpdates::checkStatusMessage(check);
                }
            });
        },
        [this](const std::string& error) {
            model_.update([&](ORVRegistryShelfState& state) {
                state.isCheckingUpdates = false;
                state.errorMessage = error;
            });
        });
}

// Fetches the package's details, then switches to browse mode with the candidate's latest version
// selected.
void ORVRegistryShelfInstalls::reviewUpdate(const ORVRegistryPackageUpdateCandidate& candidate)
{
    model_.runInBackground<ORVRegistryPackageDetailsResponse>(
        [client = model_.inputs().client, slug = candidate.slug] { return client.packageDetails(slug); },
        [this, candidate](ORVRegistryPackageDetailsResponse details) {
            model_.update([&](ORVRegistryShelfState& state) {
                state.selectedPackage = details.package;
                state.packageDetails = details;
                state.selectedVersion = candidate.latestVersion;
                state.installedMode = false;
                state.statusMessage = ORVRegistryShelfUpdates::reviewingStatus(candidate);
            });
        },
        [this](const std::string& error) {
            model_.update([&](ORVRegistryShelfState& state) { state.errorMessage = error; });
        });
}

void ORVRegistryShelfInstalls::installUpdate(const ORVRegistryPackageUpdateCandidate& candidate)
{
    const ORVRegistryShelfState& current = model_.state();
    // Pinned candidates never install, and only one update or download may run at a time.
    if (current.isDownloading || current.updatingPackageSlug || candidate.isPinned) return;
    model_.update([&](ORVRegistryShelfState& state) {
        state.updatingPackageSlug = candidate.slug;
        state.isDownloading = true;
        state.errorMessage.clear();
        state.statusMessage = ORVRegistryShelfUpdates::preparingStatus(candidate);
    });

    using Result = Finished<bool>;
    model_.runInBackground<Result>(
        [client = model_.inputs().client, store = model_.inputs().installedStore, candidate]() mutable {
            ORVRegistryShelfUpdates::installUpdate(client, store, candidate);
            return finished(true, store);
        },
        [this, candidate](Result result) {
            model_.update([&](ORVRegistryShelfState& state) {
                state.installedPackages = std::move(result.records);
                state.cachedArchives = std::move(result.archives);
                // Removes the listed candidate whose slug matches, ignoring case.
                std::erase_if(state.updateCandidates, [&](const auto& listed) {
                    return ORVRegistryShelfInstaller::equalIgnoringCase(listed.slug, candidate.slug);
                });
                state.statusMessage = ORVRegistryShelfUpdates::updatedStatus(candidate);
                state.isDownloading = false;
                // Clearing the slug, together with isDownloading, lets restore and update commands
                // start again.
                state.updatingPackageSlug.reset();
            });
        },
        [this](const std::string& error) {
            model_.update([&](ORVRegistryShelfState& state) {
                state.errorMessage = error;
                state.statusMessage = ORVRegistryShelfUpdates::notCommittedStatus;
                state.isDownloading = false;
                state.updatingPackageSlug.reset();
            });
            rereadStore();
        });
}

void ORVRegistryShelfInstalls::openSource(const ORVRegistryInstalledPackageRecord& record)
{
    const fs::path folder = model_.inputs().installedStore.packageURL(record);
    // The open callback is optional, but the shelf asks to be dismissed either way.
    if (model_.inputs().onOpenDownloadedPackage) model_.inputs().onOpenDownloadedPackage(folder);
    emit model_.dismissRequested();
}

void ORVRegistryShelfInstalls::togglePin(const ORVRegistryInstalledPackageRecord& record)
{
    // The store object holds nothing but its folder; a copy changes the same files.
    ORVRegistryInstalledPackageStore store = model_.inputs().installedStore;
    try {
        // Decided by the record as drawn: a pinned record is unpinned, anything else is pinned at
        // its own version.
        if (record.pinnedVersion) {
            store.unpin(record.slug);
        } else {
            store.pin(record.slug, record.version);
        }
    } catch (const std::exception& error) {
        model_.update([&](ORVRegistryShelfState& state) { state.errorMessage = error.what(); });
        // On failure the error is shown and the store is not reread.
        return;
    }
    rereadStore();
}
