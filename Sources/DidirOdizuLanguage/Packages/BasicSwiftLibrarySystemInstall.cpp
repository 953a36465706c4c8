// The first-party System package: a host-linked package whose provider is compiled into Brisola,
// installed from the application's resources when missing or outdated.
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"

#include <algorithm>

#include "EditorServices/BasicLibraryManifest.hpp"
#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicOrvantaVersion.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicSwiftLibraryBuildMetadata.hpp"
#include "Packages/BasicSwiftLibraryError.hpp"

namespace fs = std::filesystem;

namespace {

// The exact number of entries the bundled IntelliSense index must contain, and also the number of
// distinct names it must have.
constexpr std::size_t memberCount = 78;
constexpr const char* systemProduct = "SystemOSSDKProvider";
constexpr const char* indexPath = "Artifacts/intellisense.sblibrary.json";

// Names are lowercased into a set, so two members that differ only in case count as one. Comparing
// the set's size with memberCount exposes such duplicates.
std::set<std::string> memberNames(const BasicLibraryManifest& index)
{
    std::set<std::string> names;
    for (const auto& entry : index.entries) names.insert(BasicUnicode::lowercased(entry.name));
    return names;
}

// Any read or decode failure counts as outdated, which leads to a reinstall. Up to date means
// host-linked build metadata and an index of memberCount entries whose names match the bundled
// ones.
bool isUpToDate(const fs::path& installed, const std::set<std::string>& resourceNames)
{
    try {
        const auto metadata = BasicSwiftLibraryBuildMetadata::decode(BasicBoundedFileReader::readAll(
            installed / "Artifacts/build-metadata.json", BasicBoundedFileReader::maximumManifestBytes));
        if (metadata.configuration != BasicSwiftLibraryBuildMetadata::hostLinked) return false;
        const auto index = BasicIntelliSense::loadManifest(installed / indexPath);
        return index.entries.size() == memberCount && memberNames(index) == resourceNames;
    } catch (const std::exception&) {
        return false;
    }
}

void removeQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

} // namespace

// Validates the bundled manifest and index, and stops while any package other than this provider
// claims the System namespace. It returns the existing copy when that copy is current. Otherwise
// it stages a new copy and swaps it into place, keeping the old one as a backup. It then removes
// other first-party copies and restores the enabled state.
fs::path BasicSwiftLibraryInstalledStore::installBundledHostLinkedPackageIfNeeded(const fs::path& resource) const
{
    const auto manifest = BasicSwiftLibraryManifest::load(manifestLocation(resource));
    if (!BasicUnicode::equalsIgnoringCase(manifest.namespaceName, "System") || manifest.product != systemProduct ||
        manifest.providerType != systemProduct || manifest.version != "0.0.2" ||
        manifest.minimumSDKVersion != "1.0.0" ||
        manifest.minimumOrvantaVersion != BasicOrvantaVersion::marketingVersion())
        throw BasicSwiftLibraryError::invalidManifest(
            "The bundled System provider identity or SDK floor is not supported.");

    const auto index = BasicIntelliSense::loadManifest(resource / indexPath);
    const auto names = memberNames(index);
    const bool allSystem = std::all_of(index.entries.begin(), index.entries.end(), [](const auto& entry) {
        return BasicUnicode::equalsIgnoringCase(entry.library, "System");
    });
    if (index.entries.size() != memberCount || !allSystem || names.size() != memberCount)
        throw BasicSwiftLibraryError::invalidManifest(
            "The bundled System provider's IntelliSense index is incomplete or contains duplicate members.");

    // With version 0.0.2, the id is system-0.0.2-linked and the folder is
    // system-0.0.2-linked.swlib.
    const std::string id = "system-" + manifest.version + "-linked";
    const fs::path destination = directoryURL_ / (id + ".swlib");
    std::optional<BasicSwiftLibraryInstalledRecord> existing;
    std::vector<BasicSwiftLibraryInstalledRecord> others;
    for (const auto& record : installedLibraries()) {
        if (record.id == id)
            existing = record;
        else if (BasicUnicode::equalsIgnoringCase(record.namespaceName, "System"))
            others.push_back(record);
    }
    for (const auto& record : others) {
        // A manifest that cannot be read counts as not first-party, so it blocks the install.
        bool firstParty = false;
        try {
            const auto other = BasicSwiftLibraryManifest::load(manifestLocation(record.packageURL));
            firstParty = other.product == systemProduct && other.providerType == systemProduct;
        } catch (const std::exception&) {
        }
        if (!firstParty)
            throw BasicSwiftLibraryError::invalidManifest(
                "A different native package already claims the reserved System "
                "namespace. Disable or remove it before installing the first-party "
                "System OS SDK provider.");
    }
    if (existing && isUpToDate(existing->packageURL, names)) return existing->packageURL;

    // Keeps the existing copy's enabled state. Without one, it takes the first other System copy's
    // state, and enables the package when there is no other copy.
    const bool enable = existing ? existing->isEnabled : others.empty() ? true : others.front().isEnabled;
    const fs::path staging = directoryURL_ / (".install-system-provider-" + BasicUUID::randomText() + ".tmp");
    const fs::path backup = directoryURL_ / (".system-provider-" + BasicUUID::randomText() + ".backup");
    try {
        fs::create_directories(staging / "Artifacts");
        BasicFileWriting::writeAtomically(staging / "manifest.json", manifest.encode());
        BasicFileWriting::writeAtomically(staging / "Artifacts/build-metadata.json", hostLinkedBuildMetadata(manifest));
        fs::copy_file(resource / indexPath, staging / indexPath);
        for (const char* extra : {"README.md", "API_COVERAGE.md"})
            if (fs::is_regular_file(resource / extra)) fs::copy_file(resource / extra, staging / extra);
        fs::create_directories(directoryURL_);
        // Any old copy at the destination is moved aside, so a failed move can put it back.
        if (fs::exists(fs::symlink_status(destination))) fs::rename(destination, backup);
        try {
            moveIntoPlace(staging, destination);
        } catch (...) {
            if (fs::exists(fs::symlink_status(backup))) {
                std::error_code ignored;
                fs::rename(backup, destination, ignored);
            }
            throw;
        }
        // Other first-party System copies are disabled and deleted only after the new copy is in
        // place; a failed disable is ignored.
        for (const auto& record : others) {
            try {
                setEnabled(false, record.id);
            } catch (const std::exception&) {
            }
            removeQuietly(record.packageURL);
        }
        if (enable) setEnabled(true, id);
    } catch (...) {
        removeQuietly(staging);
        if (fs::exists(fs::symlink_status(backup)) && !fs::exists(fs::symlink_status(destination))) {
            std::error_code ignored;
            fs::rename(backup, destination, ignored);
        }
        throw;
    }
    // The old copy is discarded only after every step has succeeded.
    removeQuietly(backup);
    return destination;
}
