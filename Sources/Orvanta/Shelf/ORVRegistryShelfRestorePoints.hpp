#pragma once
// Restore points: verified archives in the store's cache whose package is not installed any more,
// and their reinstallation from the cache without the network.
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageStore.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace ORVRegistryShelfRestorePoints {

// The archives, in their order, whose identity (compared ignoring case) belongs to no record
// whose package folder exists.
std::vector<ORVRegistryCachedPackageArchive>
restorableCachedArchives(const ORVRegistryInstalledPackageStore& store,
                         const std::vector<ORVRegistryInstalledPackageRecord>& installedPackages,
                         const std::vector<ORVRegistryCachedPackageArchive>& cachedArchives);

struct RestoredPackage {
    std::filesystem::path packageFolder;
    std::string name; // the manifest's
};

// Proves the cached archive against its checksum file, installs it (no namespace expected), checks
// the manifest's version and records the installation. On failure the folder it installed is
// removed again before the error is rethrown. Blocking.
RestoredPackage restoreCachedArchive(ORVRegistryInstalledPackageStore& store,
                                     const ORVRegistryCachedPackageArchive& archive);

// "Verifying local archive for <slug> <version>…"
std::string verifyingStatus(const ORVRegistryCachedPackageArchive& archive);
// "Restored <name> <version> from the verified local cache. Review its source before building."
std::string restoredStatus(const RestoredPackage& restored, const ORVRegistryCachedPackageArchive& archive);
inline constexpr const char* failedStatus =
    "Local restore failed. No incomplete package was added to the installed inventory.";

} // namespace ORVRegistryShelfRestorePoints
