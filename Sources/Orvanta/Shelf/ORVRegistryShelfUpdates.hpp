#pragma once
// Package updates: asking the registry for the newest version of every downloaded package, and
// installing one update as a transaction that is taken back unless every installed dependency
// tree still resolves. The blocking halves; the shelf runs them off the GUI thread.
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageStore.hpp"

#include <string>
#include <vector>

namespace ORVRegistryShelfUpdates {

struct Check {
    std::vector<ORVRegistryPackageUpdateCandidate> candidates;
    std::vector<std::string> failures; // "<slug>: <error>"
};

// One details request per distinct slug of `installedPackages`, in ascending order, one after
// another; a failing slug is noted and the check goes on.
Check checkForPackageUpdates(const ORVRegistryClient& client, const ORVRegistryInstalledPackageStore& store,
                             const std::vector<ORVRegistryInstalledPackageRecord>& installedPackages);

// The check's error text ("Some update checks failed: …"), empty when nothing failed.
std::string checkErrorMessage(const Check& check);
// The check's status text when nothing failed.
std::string checkStatusMessage(const Check& check);

// Re-reads the package, downloads and installs the candidate's latest version beside the old
// one, caches and records it, and keeps it only when every installed dependency tree resolves.
// On failure the new folder and its record are removed (the cached archive stays) and the error
// is rethrown. Blocking.
void installUpdate(const ORVRegistryClient& client, ORVRegistryInstalledPackageStore& store,
                   const ORVRegistryPackageUpdateCandidate& candidate);

// One issue as a line of an error detail: "<kind>: <package> (<requirement>) · <detail>".
std::string issueLine(const ORVRegistryDependencyIssue& issue);

std::string preparingStatus(const ORVRegistryPackageUpdateCandidate& candidate);
std::string updatedStatus(const ORVRegistryPackageUpdateCandidate& candidate);
std::string reviewingStatus(const ORVRegistryPackageUpdateCandidate& candidate);
inline constexpr const char* notCommittedStatus =
    "Update transaction did not commit. The prior installed version was retained.";

} // namespace ORVRegistryShelfUpdates
