/*
 * Maps dependency issue kinds to and from their text names through one shared table, and builds
 * the id strings that issues, statuses and update candidates are keyed by. Ids lower-case package
 * names so that case variants of one name collide, while versions and requirements keep their
 * case.
 */
#include "Registry/ORVRegistryPackageStore/ORVRegistryDependencyRecords.hpp"

#include "Foundation/BasicUnicode.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageRecord.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistrySemanticVersion.hpp"

#include <array>

namespace {
// One table is read in both directions, so a kind's name and its parsed form cannot drift apart.
// Its size of six has to grow with every new Kind.
constexpr std::array<std::pair<ORVRegistryDependencyIssue::Kind, const char*>, 6> kindNames{{
    {ORVRegistryDependencyIssue::Kind::missing, "missing"},
    {ORVRegistryDependencyIssue::Kind::incompatible, "incompatible"},
    {ORVRegistryDependencyIssue::Kind::cycle, "cycle"},
    {ORVRegistryDependencyIssue::Kind::unsupportedRequirement, "unsupportedRequirement"},
    {ORVRegistryDependencyIssue::Kind::invalidManifest, "invalidManifest"},
    {ORVRegistryDependencyIssue::Kind::pinnedConflict, "pinnedConflict"},
}};
} // namespace

std::string ORVRegistryDependencyIssue::rawValue(Kind kind)
{
    for (const auto& [value, name] : kindNames)
        if (value == kind) return name;
    // A kind absent from the table yields an empty string.
    return {};
}

std::optional<ORVRegistryDependencyIssue::Kind> ORVRegistryDependencyIssue::kindFromRawValue(const std::string& text)
{
    for (const auto& [value, name] : kindNames)
        if (text == name) return value;
    // Matching is exact and case-sensitive. Unknown text, or "Missing" for "missing", yields
    // nullopt.
    return std::nullopt;
}

std::string ORVRegistryDependencyIssue::id() const
{
    return rawValue(kind) + ":" + BasicUnicode::lowercased(package) + ":" + requirement;
}

std::string ORVRegistryDependencyStatus::id() const { return BasicUnicode::lowercased(name); }

std::string ORVRegistryPackageUpdateCandidate::id() const { return orvRegistryPackageID(slug, installedVersion); }

bool ORVRegistryPackageUpdateCandidate::updateAvailable() const
{
    // A pinned package never reports an update. Otherwise the latest version must compare strictly
    // above the installed one, so an equal or lower latest gives false.
    return !isPinned && ORVRegistrySemanticVersion::compare(latestVersion, installedVersion) > 0;
}
