/*
 * Builds the ids shared by installed records and cached archives, and converts an installed record
 * to and from its JSON object. fromJSON checks each key strictly, so one malformed record throws
 * instead of producing a partly filled record.
 */
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageRecord.hpp"

#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicJSONCodingError.hpp"

#include <cmath>

std::string orvRegistryPackageID(const std::string& slug, const std::string& version)
{
    return BasicUnicode::lowercased(slug) + "@" + version;
}

std::string ORVRegistryInstalledPackageRecord::id() const { return orvRegistryPackageID(slug, version); }
std::string ORVRegistryCachedPackageArchive::id() const { return orvRegistryPackageID(slug, version); }

nlohmann::json ORVRegistryInstalledPackageRecord::toJSON() const
{
    nlohmann::json object = {{"slug", slug},
                             {"version", version},
                             {"sha256", sha256},
                             {"packageRelativePath", packageRelativePath},
                             {"archiveRelativePath", archiveRelativePath},
                             {"installedAt", installedAt},
                             {"dependencyNames", dependencyNames}};
    // The key is written only when a pin is set, so an unpinned record has no "pinnedVersion" key.
    // fromJSON reads it back as optional.
    if (pinnedVersion) object["pinnedVersion"] = *pinnedVersion;
    return object;
}

ORVRegistryInstalledPackageRecord ORVRegistryInstalledPackageRecord::fromJSON(const nlohmann::json& object)
{
    using namespace BasicJSONCoding;
    requireObject(object, "an installed package");
    ORVRegistryInstalledPackageRecord record;
    record.slug = requiredString(object, "slug");
    record.version = requiredString(object, "version");
    record.sha256 = requiredString(object, "sha256");
    record.packageRelativePath = requiredString(object, "packageRelativePath");
    record.archiveRelativePath = requiredString(object, "archiveRelativePath");
    const nlohmann::json& installedAt = requiredMember(object, "installedAt");
    // Rejects non-numbers, NaN and infinities, so a decoded installedAt is always a finite double.
    if (!installedAt.is_number() || !std::isfinite(installedAt.get<double>()))
        throw BasicJSONCodingError("The key \"installedAt\" must hold a number.");
    record.installedAt = installedAt.get<double>();
    record.pinnedVersion = optionalString(object, "pinnedVersion");
    // Unlike pinnedVersion, this key is required; an object without it throws.
    record.dependencyNames = stringList(requiredMember(object, "dependencyNames"), "dependencyNames");
    return record;
}
