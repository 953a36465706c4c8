/*
 * Finds cached archives whose package has no folder on disk, and reinstalls one from the store's
 * cache. restoreCachedArchive reads the archive and its SHA-256 from the store and unpacks it into
 * the store's directory. It then checks the manifest version and only afterwards records the
 * installation. If any step after unpacking fails, the unpacked folder is deleted and the error is
 * rethrown. The status helpers word the progress and result messages.
 */
#include "Shelf/ORVRegistryShelfRestorePoints.hpp"

#include "Foundation/BasicUnicode.hpp"
#include "Shelf/ORVRegistryShelfError.hpp"
#include "Shelf/ORVRegistryShelfInstaller.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace ORVRegistryShelfRestorePoints {

std::vector<ORVRegistryCachedPackageArchive>
restorableCachedArchives(const ORVRegistryInstalledPackageStore& store,
                         const std::vector<ORVRegistryInstalledPackageRecord>& installedPackages,
                         const std::vector<ORVRegistryCachedPackageArchive>& cachedArchives)
{
    std::set<std::string> installed;
    for (const auto& record : installedPackages) {
        std::error_code error;
        // A record counts as installed only while its folder exists, and ids are compared
        // lowercased; an archive whose record remains but whose folder was deleted is therefore
        // offered for restore.
        if (fs::exists(store.packageURL(record), error)) installed.insert(BasicUnicode::lowercased(record.id()));
    }
    std::vector<ORVRegistryCachedPackageArchive> restorable;
    std::copy_if(cachedArchives.begin(), cachedArchives.end(), std::back_inserter(restorable),
                 [&](const auto& archive) { return !installed.contains(BasicUnicode::lowercased(archive.id())); });
    return restorable;
}

RestoredPackage restoreCachedArchive(ORVRegistryInstalledPackageStore& store,
                                     const ORVRegistryCachedPackageArchive& archive)
{
    // A failure here throws before anything is unpacked, so there is no folder to clean up.
    const auto [data, sha256] = store.readVerifiedCachedArchive(archive.slug, archive.version);
    const fs::path folder = ORVRegistryShelfInstaller::installSourceArchive(store.directoryURL(), data, archive.slug,
                                                                            archive.version, std::nullopt);
    try {
        const BasicSwiftLibraryParseResult parsed = ORVRegistryShelfInstaller::parsePackage(folder);
        const BasicSwiftLibraryManifest& manifest = parsed.manifest();
        // A manifest whose version differs from the archive's is refused, for example an archive
        // for 1.2.0 whose manifest says 1.1.0.
        if (manifest.version != archive.version)
            throw ORVRegistryShelfError::make(ORVRegistryShelfError::Case::packageIdentityMismatch);
        store.recordInstallation(archive.slug, archive.version, sha256, folder,
                                 ORVRegistryShelfInstaller::dependencyNames(manifest));
        return {folder, manifest.name};
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        throw;
    }
}

std::string verifyingStatus(const ORVRegistryCachedPackageArchive& archive)
{
    return "Verifying local archive for " + archive.slug + " " + archive.version + "…";
}

std::string restoredStatus(const RestoredPackage& restored, const ORVRegistryCachedPackageArchive& archive)
{
    // For example, a package named Foo restored from version 1.2.0 gives "Restored Foo 1.2.0 from
    // the verified local cache…".
    return "Restored " + restored.name + " " + archive.version +
        " from the verified local cache. Review its source before building.";
}

} // namespace ORVRegistryShelfRestorePoints
