/*
 * Compares installed packages with the registry's latest versions and installs one update as a
 * transaction. The check asks for each distinct slug's details, lets the store turn the gathered
 * versions into candidates, and the two message functions turn the result into footer text.
 * installUpdate re-validates the candidate against the registry, downloads, installs beside the
 * old version, caches, records, then validates every dependency tree; any exception on that path
 * takes back the new folder or its record before it is rethrown.
 */
#include "Shelf/ORVRegistryShelfUpdates.hpp"

#include "Shelf/ORVRegistryShelfError.hpp"
#include "Shelf/ORVRegistryShelfInstaller.hpp"

#include <algorithm>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

using ORVRegistryShelfInstaller::equalIgnoringCase;

namespace ORVRegistryShelfUpdates {

Check checkForPackageUpdates(const ORVRegistryClient& client, const ORVRegistryInstalledPackageStore& store,
                             const std::vector<ORVRegistryInstalledPackageRecord>& installedPackages)
{
    // Sort then unique removes duplicate slugs by exact comparison: {"b", "a", "b"} becomes {"a",
    // "b"}, while "Foo" and "foo" both stay and are both requested.
    std::vector<std::string> slugs;
    for (const auto& record : installedPackages) slugs.push_back(record.slug);
    std::sort(slugs.begin(), slugs.end());
    slugs.erase(std::unique(slugs.begin(), slugs.end()), slugs.end());

    Check check;
    std::vector<std::pair<std::string, std::string>> latestVersions;
    for (const auto& slug : slugs) {
        try {
            latestVersions.emplace_back(slug, client.packageDetails(slug).package.latestVersion);
        } catch (const std::exception& error) {
            check.failures.push_back(slug + ": " + error.what());
        }
    }
    // Candidates are computed even when some lookups failed, from the slugs that succeeded.
    check.candidates = store.updateCandidates(latestVersions);
    return check;
}

std::string checkErrorMessage(const Check& check)
{
    std::string joined;
    // Example: failures {"a: x", "b: y"} give "Some update checks failed: a: x; b: y".
    for (const auto& line : check.failures) joined += (joined.empty() ? "" : "; ") + line;
    return check.failures.empty() ? std::string() : "Some update checks failed: " + joined;
}

std::string checkStatusMessage(const Check& check)
{
    if (check.candidates.empty()) return "All installed packages are current or pinned.";
    return "Found " + std::to_string(check.candidates.size()) +
        " available package update(s). Review each update before installing.";
}

void installUpdate(const ORVRegistryClient& client, ORVRegistryInstalledPackageStore& store,
                   const ORVRegistryPackageUpdateCandidate& candidate)
{
    const std::string& slug = candidate.slug;
    const std::string& version = candidate.latestVersion;
    std::optional<fs::path> newFolder;
    bool recorded = false;
    try {
        const ORVRegistryPackageDetailsResponse details = client.packageDetails(slug);
        const bool listed = std::any_of(details.versions.begin(), details.versions.end(),
                                        [&](const auto& published) { return published.version == version; });
        // The candidate is stale if the registry's latest moved on or that version is no longer
        // published since the review, and nothing is downloaded then.
        if (details.package.latestVersion != version || !listed)
            throw ORVRegistryShelfError::make(ORVRegistryShelfError::Case::updateChangedDuringReview);

        const ORVRegistryVerifiedDownload download = client.downloadPackage(slug, version);
        newFolder = ORVRegistryShelfInstaller::installSourceArchive(store.directoryURL(), download.data, slug, version,
                                                                    details.package.namespaceName);
        const BasicSwiftLibraryParseResult parsed = ORVRegistryShelfInstaller::parsePackage(*newFolder);
        // The archive is cached only after parsing returned; a later failure does not remove it,
        // as the rollback touches only the folder and the record.
        store.cacheVerifiedArchive(download.data, slug, version, download.sha256);
        store.recordInstallation(slug, version, download.sha256, *newFolder,
                                 ORVRegistryShelfInstaller::dependencyNames(parsed.manifest()));
        // From here on the rollback goes through store.uninstall instead of deleting the folder
        // directly.
        recorded = true;

        const auto records = store.records();
        // The record list must now hold the slug (case ignored) at exactly this version, or the
        // installation is treated as the wrong package.
        if (std::none_of(records.begin(), records.end(), [&](const auto& record) {
                return equalIgnoringCase(record.slug, slug) && record.version == version;
            }))
            throw ORVRegistryShelfError::make(ORVRegistryShelfError::Case::packageIdentityMismatch);

        // Every installed tree is checked, not only the new one, and each issue becomes one line
        // of the error detail.
        const auto issues = store.validateAllInstalledDependencyTrees();
        if (!issues.empty()) {
            std::string detail;
            for (const auto& issue : issues) detail += (detail.empty() ? "" : "\n") + issueLine(issue);
            throw ORVRegistryShelfError::updateDependenciesUnresolved(detail);
        }
    } catch (...) {
        if (newFolder) {
            // Only a recorded installation is taken back through the store: before that, a record
            // of this version (if any) is not ours to remove.
            bool removed = false;
            if (recorded) {
                try {
                    store.uninstall(slug, version);
                    removed = true;
                } catch (const std::exception&) {
                }
            }
            // Reached with nothing recorded or a failed uninstall; errors are ignored so the
            // original exception, not a filesystem one, is what the rethrow carries.
            std::error_code ignored;
            if (!removed) fs::remove_all(*newFolder, ignored);
        }
        // Rethrows the original exception unchanged, whatever the cleanup did.
        throw;
    }
}

std::string issueLine(const ORVRegistryDependencyIssue& issue)
{
    std::string line = ORVRegistryDependencyIssue::rawValue(issue.kind) + ": " + issue.package;
    // With an empty requirement the parentheses are dropped, leaving "<kind>: <package> ·
    // <detail>".
    if (!issue.requirement.empty()) line += " (" + issue.requirement + ")";
    return line + " · " + issue.detail;
}

std::string preparingStatus(const ORVRegistryPackageUpdateCandidate& candidate)
{
    return "Preparing update for " + candidate.slug + "…";
}

std::string updatedStatus(const ORVRegistryPackageUpdateCandidate& candidate)
{
    return "Updated " + candidate.slug + " to " + candidate.latestVersion +
        ". Previous versions remain installed for rollback.";
}

std::string reviewingStatus(const ORVRegistryPackageUpdateCandidate& candidate)
{
    return "Reviewing update for " + candidate.slug + ". Downloading remains a separate action.";
}

} // namespace ORVRegistryShelfUpdates
