/*
 * Keeps the registry shelf's state and turns view requests into registry calls. Each operation
 * edits the state through update(), which emits changed() so the views redraw. Slow requests go
 * through runInBackground, whose success and failure callbacks edit the state again on the GUI
 * thread. The package list is filled by refreshPackages (offset 0) and extended by
 * loadMorePackages from the nextOffset the last page reported; choosing a package loads its
 * details, which then pick the default version. Downloads and update checks go to the plugged-in
 * Actions, while removal and opening a downloaded package wait for confirmations held in the state
 * (packageToRemove, pendingDownloadedPackageURL).
 */
#include "Shelf/ORVRegistryShelfModel.hpp"

#include "Registry/ORVRegistryText.hpp"

#include <algorithm>
#include <unordered_set>

namespace {

// Items requested per page, for the first page and for every later one.
constexpr std::int64_t pageSize = 50;

// Slugs match regardless of ASCII case, so "Foo" and "foo" are the same package; used to match
// installed records to registry summaries.
bool sameSlug(const std::string& a, const std::string& b)
{
    return ORVRegistryText::asciiLowercased(a) == ORVRegistryText::asciiLowercased(b);
}

// A page with no pagination block, or one without a next offset, means there are no more pages,
// and loadMorePackages then does nothing.
std::optional<std::int64_t> nextOffsetOf(const ORVRegistryPackagePage& page)
{
    return page.pagination ? page.pagination->nextOffset : std::nullopt;
}

// An exact text match, so "1.0" does not match "1.0.0".
bool listsVersion(const ORVRegistryPackageDetailsResponse& details, const std::string& version)
{
    return std::any_of(details.versions.begin(), details.versions.end(),
                       [&](const ORVRegistryPackageVersion& listed) { return listed.version == version; });
}

// A pinned version the registry still lists, else the latest, else the first listed one.
std::string defaultVersion(const ORVRegistryPackageSummary& summary, const ORVRegistryPackageDetailsResponse& details,
                           const std::vector<ORVRegistryInstalledPackageRecord>& records)
{
    // Only the first record with a matching slug is consulted, even when several versions of the
    // package are installed.
    const auto record = std::find_if(records.begin(), records.end(), [&](const ORVRegistryInstalledPackageRecord& r) {
        return sameSlug(r.slug, summary.slug);
    });
    // Example: pinned "1.2.0" still listed gives "1.2.0"; pinned "0.9" no longer listed falls
    // through to the latest version.
    if (record != records.end() && record->pinnedVersion && listsVersion(details, *record->pinnedVersion)) {
        return *record->pinnedVersion;
    }
    if (listsVersion(details, summary.latestVersion)) return summary.latestVersion;
    if (!details.versions.empty()) return details.versions.front().version;
    // With an empty version list, the summary's latest version is returned even though the details
    // do not list it.
    return summary.latestVersion;
}

} // namespace

ORVRegistryShelfModel::ORVRegistryShelfModel(ORVRegistryShelfInputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs))
{
    // This is read once here; later, only importPublisherToken refreshes the flag.
    state_.publisherTokenConfigured = tokenIsStored();
}

bool ORVRegistryShelfModel::tokenIsStored() const
{
    // A missing loader counts as no token; otherwise the token counts as stored when the loader
    // returns a value.
    return inputs_.publisherTokens.load && inputs_.publisherTokens.load().has_value();
}

void ORVRegistryShelfModel::update(const std::function<void(ORVRegistryShelfState&)>& change)
{
    // changed() fires after every update, even when `change` leaves the state as it was.
    change(state_);
    emit changed();
}

void ORVRegistryShelfModel::open()
{
    // Installed records and cached archives are read from the store synchronously, before the
    // first page is requested, so the installed section fills while the list loads.
    update([&](ORVRegistryShelfState& state) {
        state.installedPackages = inputs_.installedStore.records();
        state.cachedArchives = inputs_.installedStore.cachedArchives();
    });
    refreshPackages();
}

void ORVRegistryShelfModel::refreshPackages(std::function<void()> then)
{
    // Clears any earlier error so that a stale one does not show during the new load.
    update([](ORVRegistryShelfState& state) {
        state.isLoading = true;
        state.errorMessage.clear();
    });
    // The query is copied when the request starts, so editing searchText afterwards does not
    // change it; a successful first page replaces the list outright.
    runInBackground<ORVRegistryPackagePage>(
        [client = inputs_.client, query = state_.searchText] { return client.listPackages(query, pageSize, 0); },
        [this, then = std::move(then)](ORVRegistryPackagePage page) {
            update([&](ORVRegistryShelfState& state) {
                state.nextOffset = nextOffsetOf(page);
                state.statusMessage = page.items.empty()
                    ? "The public shelf is empty. Publish the first library from Library Workshop."
                    : "Loaded " + std::to_string(page.items.size()) + " package(s) from the ORV Registry.";
                state.packages = std::move(page.items);
                // A selection that is not on the new first page is dropped together with its
                // details, so the detail pane never shows a package the list lacks.
                if (state.selectedPackage &&
                    std::none_of(state.packages.begin(), state.packages.end(),
                                 [&](const auto& item) { return item.slug == state.selectedPackage->slug; })) {
                    state.selectedPackage.reset();
                    state.packageDetails.reset();
                }
                state.isLoading = false;
            });
            // `then` runs after the state holds the new packages, and only on success.
            if (then) then();
        },
        [this](const std::string& message) {
            update([&](ORVRegistryShelfState& state) {
                state.errorMessage = message;
                state.isLoading = false;
            });
        });
}

void ORVRegistryShelfModel::loadMorePackages()
{
    // Stops when there is no further page or a page is already in flight, so repeated calls start
    // at most one request.
    if (!state_.nextOffset || state_.isLoadingMore) return;
    const std::int64_t offset = *state_.nextOffset;
    update([](ORVRegistryShelfState& state) {
        state.isLoadingMore = true;
        state.errorMessage.clear();
    });
    runInBackground<ORVRegistryPackagePage>([client = inputs_.client, query = state_.searchText,
                                             offset] { return client.listPackages(query, pageSize, offset); },
                                            [this](ORVRegistryPackagePage page) {
                                                update([&](ORVRegistryShelfState& state) {
                                                    // Items already shown are skipped by exact slug, so
                                                    // an append can add fewer than pageSize items.
                                                    std::unordered_set<std::string> listed;
                                                    for (const auto& item : state.packages) listed.insert(item.slug);
                                                    for (auto& item : page.items) {
                                                        if (!listed.contains(item.slug))
                                                            state.packages.push_back(std::move(item));
                                                    }
                                                    // The offset always comes from the latest page, so
                                                    // the next call continues from there.
                                                    state.nextOffset = nextOffsetOf(page);
                                                    state.statusMessage = "Showing " +
                                                        std::to_string(state.packages.size()) +
                                                        " libraries from the ORV Registry.";
                                                    state.isLoadingMore = false;
                                                });
                                            },
                                            [this](const std::string& message) {
                                                // On failure nextOffset is kept, so calling again
                                                // retries the same offset.
                                                update([&](ORVRegistryShelfState& state) {
                                                    state.errorMessage = message;
                                                    state.isLoadingMore = false;
                                                });
                                            });
}

void ORVRegistryShelfModel::setSearchText(const std::string& text)
{
    // Only records the text; a search with it happens when refreshPackages runs.
    update([&](ORVRegistryShelfState& state) { state.searchText = text; });
}

void ORVRegistryShelfModel::setInstalledMode(bool installed)
{
    update([&](ORVRegistryShelfState& state) { state.installedMode = installed; });
}

void ORVRegistryShelfModel::setSelectedVersion(const std::string& version)
{
    update([&](ORVRegistryShelfState& state) { state.selectedVersion = version; });
}

void ORVRegistryShelfModel::choosePackage(const ORVRegistryPackageSummary& summary)
{
    update([&](ORVRegistryShelfState& state) {
        // Latest version preselected at once; when details arrive, loadDetails replaces it with
        // defaultVersion's choice.
        state.selectedPackage = summary;
        state.packageDetails.reset();
        state.selectedVersion = summary.latestVersion;
    });
    loadDetails(summary);
}

void ORVRegistryShelfModel::loadDetails(const ORVRegistryPackageSummary& summary, std::function<void()> then)
{
    runInBackground<ORVRegistryPackageDetailsResponse>(
        [client = inputs_.client, slug = summary.slug] { return client.packageDetails(slug); },
        [this, summary, then = std::move(then)](ORVRegistryPackageDetailsResponse details) {
            // Records are read only when the details arrive, so a pin set while the request ran
            // still counts.
            const auto records = inputs_.installedStore.records();
            update([&](ORVRegistryShelfState& state) {
                state.selectedVersion = defaultVersion(summary, details, records);
                state.statusMessage = "Inspecting " + details.package.displayName + ".";
                state.packageDetails = std::move(details);
            });
            if (then) then();
        },
        [this](const std::string& message) {
            // On failure packageDetails stays empty, because choosePackage reset it, and the
            // selection is kept.
            update([&](ORVRegistryShelfState& state) { state.errorMessage = message; });
        });
}

void ORVRegistryShelfModel::downloadSelectedPackage()
{
    // With no download action plugged in, the button does nothing.
    if (actions.downloadSelectedPackage) actions.downloadSelectedPackage();
}

void ORVRegistryShelfModel::checkForUpdates()
{
    // Only one check at a time: the flag stays set after the action returns, and this code leaves
    // clearing it to the action's own flow.
    if (state_.isCheckingUpdates) return;
    update([](ORVRegistryShelfState& state) {
        state.isCheckingUpdates = true;
        state.updateCandidates.clear();
    });
    if (actions.checkForUpdates) {
        actions.checkForUpdates();
    } else {
        // Without an action, the check ends at once with an empty candidate list.
        update([](ORVRegistryShelfState& state) { state.isCheckingUpdates = false; });
    }
}

void ORVRegistryShelfModel::requestRemoval(const ORVRegistryInstalledPackageRecord& record)
{
    // Only stores the record for the confirmation; nothing is removed until confirmRemoval.
    update([&](ORVRegistryShelfState& state) { state.packageToRemove = record; });
}

void ORVRegistryShelfModel::confirmRemoval()
{
    if (!state_.packageToRemove) return;
    // Copied first, because both branches below reset the optional it comes from.
    const auto record = *state_.packageToRemove;
    try {
        // The store is read again after uninstalling, so the installed list and cached archives
        // show what it now holds.
        inputs_.installedStore.uninstall(record.slug, record.version);
        const auto records = inputs_.installedStore.records();
        const auto archives = inputs_.installedStore.cachedArchives();
        update([&](ORVRegistryShelfState& state) {
            state.installedPackages = records;
            state.cachedArchives = archives;
            state.statusMessage =
                "Removed local source. Verified ZIP cache and host-linked native provider are unchanged.";
            state.packageToRemove.reset();
        });
    } catch (const std::exception& error) {
        // A failed removal closes the confirmation too, and the installed list keeps its earlier
        // contents.
        update([&](ORVRegistryShelfState& state) {
            state.errorMessage = error.what();
            state.packageToRemove.reset();
        });
    }
}

void ORVRegistryShelfModel::cancelRemoval()
{
    update([](ORVRegistryShelfState& state) { state.packageToRemove.reset(); });
}

void ORVRegistryShelfModel::openPackage(const std::filesystem::path& folder)
{
    // The workshop callback is optional, but the sheet is asked to close either way.
    if (inputs_.onOpenDownloadedPackage) inputs_.onOpenDownloadedPackage(folder);
    emit dismissRequested();
}

void ORVRegistryShelfModel::handOverDownloadedPackage(const std::filesystem::path& folder)
{
    // When currentPackageIsDirty tests false, the folder opens at once; otherwise it is kept in
    // the state and the replace confirmation is shown.
    if (!inputs_.currentPackageIsDirty) {
        openPackage(folder);
        return;
    }
    update([&](ORVRegistryShelfState& state) {
        state.pendingDownloadedPackageURL = folder;
        state.showingOpenDownloadedPackageConfirmation = true;
    });
}

void ORVRegistryShelfModel::saveAndOpenPendingPackage()
{
    if (!state_.pendingDownloadedPackageURL) return;
    // The dialog is closed before saving, so a failed save leaves the folder pending with no
    // dialog showing.
    update([](ORVRegistryShelfState& state) { state.showingOpenDownloadedPackageConfirmation = false; });
    // A missing save callback counts as success; a failed save returns here and keeps
    // pendingDownloadedPackageURL.
    if (inputs_.saveCurrentPackageIfNeeded && !inputs_.saveCurrentPackageIfNeeded()) return;
    // Copied before the reset below clears the optional it is read from.
    const auto folder = *state_.pendingDownloadedPackageURL;
    update([](ORVRegistryShelfState& state) { state.pendingDownloadedPackageURL.reset(); });
    openPackage(folder);
}

void ORVRegistryShelfModel::discardAndOpenPendingPackage()
{
    if (!state_.pendingDownloadedPackageURL) return;
    // Copied before the update resets the optional; no save is attempted, so unsaved changes are
    // dropped.
    const auto folder = *state_.pendingDownloadedPackageURL;
    update([](ORVRegistryShelfState& state) {
        state.showingOpenDownloadedPackageConfirmation = false;
        state.pendingDownloadedPackageURL.reset();
    });
    openPackage(folder);
}

void ORVRegistryShelfModel::keepCurrentLibrary()
{
    // Drops the pending folder without opening it, and the status tells the user the download is
    // kept on disk.
    update([](ORVRegistryShelfState& state) {
        state.showingOpenDownloadedPackageConfirmation = false;
        state.pendingDownloadedPackageURL.reset();
        state.statusMessage = "Downloaded package is saved in Application Support. Your current library remains open.";
    });
}
