/*
 * Downloads one package version and installs it into the store. It fetches the archive through the
 * client, then looks in the store's records for the same slug (ignoring case) and version. A new
 * version is extracted. A recorded one must carry the same checksum, and its folder is reused if
 * it still exists or extracted again if it is gone. Either way, the folder's manifest must name
 * the listed namespace and version before the archive is cached and the installation recorded. A
 * failed check throws before either of those two store calls. Two helpers build the status lines.
 */
#include "Shelf/ORVRegistryShelfDownload.hpp"

#include "Shelf/ORVRegistryShelfError.hpp"
#include "Shelf/ORVRegistryShelfInstaller.hpp"

#include <algorithm>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

using ORVRegistryShelfInstaller::dependencyNames;
using ORVRegistryShelfInstaller::equalIgnoringCase;

namespace ORVRegistryShelfDownload {

InstalledPackage downloadAndInstall(const ORVRegistryClient& client, ORVRegistryInstalledPackageStore& store,
                                    const ORVRegistryPackageSummary& package, const std::string& version)
{
    const ORVRegistryVerifiedDownload download = client.downloadPackage(package.slug, version);
    // Extraction is wrapped in a lambda so it runs only on the paths that need a folder.
    const auto install = [&] {
        return ORVRegistryShelfInstaller::installSourceArchive(store.directoryURL(), download.data, package.slug,
                                                               version, package.namespaceName);
    };

    fs::path folder;
    const auto records = store.records();
    const auto recorded = std::find_if(records.begin(), records.end(), [&](const auto& record) {
        return equalIgnoringCase(record.slug, package.slug) && record.version == version;
    });
    if (recorded == records.end()) {
        folder = install();
    } else {
        // The same version again: its checksum must be the one recorded, and an intact folder is
        // reused as it is.
        if (!equalIgnoringCase(recorded->sha256, download.sha256))
            throw ORVRegistryShelfError::make(ORVRegistryShelfError::Case::packageIdentityMismatch);
        folder = store.packageURL(*recorded);
        std::error_code error;
        // The error_code overload does not throw; if existence cannot be determined, the folder
        // counts as missing and is extracted again.
        if (!fs::exists(folder, error)) folder = install();
    }

    const BasicSwiftLibraryParseResult parsed = ORVRegistryShelfInstaller::parsePackage(folder);
    const BasicSwiftLibraryManifest& manifest = parsed.manifest();
    // The namespace is compared ignoring case, while the version must match exactly.
    if (!equalIgnoringCase(manifest.namespaceName, package.namespaceName) || manifest.version != version)
        throw ORVRegistryShelfError::make(ORVRegistryShelfError::Case::packageIdentityMismatch);

    store.cacheVerifiedArchive(download.data, package.slug, version, download.sha256);
    store.recordInstallation(package.slug, version, download.sha256, folder, dependencyNames(manifest));
    return {folder, manifest.name, manifest.version};
}

std::string downloadingStatus(const ORVRegistryPackageSummary& package, const std::string& version)
{
    return "Downloading " + package.displayName + " " + version + "…";
}

std::string installedStatus(const InstalledPackage& installed)
{
    return "Verified and cached " + installed.name + " " + installed.version + ". Review its source before building.";
}

} // namespace ORVRegistryShelfDownload
