#pragma once
// The blocking half of "Download and Inspect": fetch one published version with its checksum
// proof, install it (or reuse the recorded folder of the same download), prove its identity,
// cache the verified archive and record the installation. The shelf runs it off the GUI thread
// and applies the answer there.
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageStore.hpp"

#include <filesystem>
#include <string>

namespace ORVRegistryShelfDownload {

struct InstalledPackage {
    std::filesystem::path packageFolder;
    std::string name; // the manifest's
    std::string version; // the manifest's
};

InstalledPackage downloadAndInstall(const ORVRegistryClient& client, ORVRegistryInstalledPackageStore& store,
                                    const ORVRegistryPackageSummary& package, const std::string& version);

// "Downloading <display name> <version>…"
std::string downloadingStatus(const ORVRegistryPackageSummary& package, const std::string& version);
// "Verified and cached <name> <version>. Review its source before building."
std::string installedStatus(const InstalledPackage& installed);

} // namespace ORVRegistryShelfDownload
