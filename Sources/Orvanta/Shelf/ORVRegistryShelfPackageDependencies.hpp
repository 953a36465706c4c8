#pragma once
// What an installed package's card shows of its dependencies: how each declared one is met by
// the downloaded packages, and whether its whole tree resolves. Never throws.
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageStore.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ORVRegistryShelfPackageDependencies {

// Empty when the package folder does not parse.
std::vector<ORVRegistryDependencyStatus> dependencyStatuses(const ORVRegistryInstalledPackageStore& store,
                                                            const ORVRegistryInstalledPackageRecord& record);
// Absent when the package folder is missing.
std::optional<ORVRegistryDependencyResolutionReport>
dependencyResolution(const ORVRegistryInstalledPackageStore& store, const ORVRegistryInstalledPackageRecord& record);

// "Dependency tree resolved · <n> transitive package(s)"
std::string resolvedText(const ORVRegistryDependencyResolutionReport& report);
// The issue's kind in capitals, " · ", its package.
std::string issueHeading(const ORVRegistryDependencyIssue& issue);

} // namespace ORVRegistryShelfPackageDependencies
