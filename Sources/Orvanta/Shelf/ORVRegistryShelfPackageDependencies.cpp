/*
 * Gives the installed-package cards their dependency information without throwing.
 * dependencyStatuses parses the package folder and asks the store how each declared dependency is
 * met. dependencyResolution asks the store to resolve the whole tree, but only while the folder is
 * still on disk. The two text helpers word a report's package count and an issue's heading for
 * display.
 */
#include "Shelf/ORVRegistryShelfPackageDependencies.hpp"

#include "Foundation/BasicUnicode.hpp"
#include "Shelf/ORVRegistryShelfInstaller.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace ORVRegistryShelfPackageDependencies {

std::vector<ORVRegistryDependencyStatus> dependencyStatuses(const ORVRegistryInstalledPackageStore& store,
                                                            const ORVRegistryInstalledPackageRecord& record)
{
    const fs::path folder = store.packageURL(record);
    try {
        const auto parsed = ORVRegistryShelfInstaller::parsePackage(folder);
        return store.dependencyStatuses(parsed.manifest().dependencies, folder);
    } catch (const std::exception&) {
        // Any parse or store error yields an empty list, so a broken folder shows no dependency
        // rows instead of failing the card.
        return {};
    }
}

std::optional<ORVRegistryDependencyResolutionReport>
dependencyResolution(const ORVRegistryInstalledPackageStore& store, const ORVRegistryInstalledPackageRecord& record)
{
    std::error_code error;
    // A failed existence check also counts as missing, so the report is absent.
    if (!fs::exists(store.packageURL(record), error)) return std::nullopt;
    return store.resolveDependencies(record);
}

std::string resolvedText(const ORVRegistryDependencyResolutionReport& report)
{
    // Counts every entry in the installation order: 3 entries give "Dependency tree resolved · 3
    // transitive package(s)".
    return "Dependency tree resolved · " + std::to_string(report.installationOrder.size()) + " transitive package(s)";
}

std::string issueHeading(const ORVRegistryDependencyIssue& issue)
{
    return BasicUnicode::uppercased(ORVRegistryDependencyIssue::rawValue(issue.kind)) + " · " + issue.package;
}

} // namespace ORVRegistryShelfPackageDependencies
