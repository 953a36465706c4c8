/*
 * Keeps native packages as '<id>.swlib' folders in one store folder and tracks which are enabled
 * in a JSON id list beside them. Listing reads every package's manifest anew and joins it with the
 * enabled list. Enabling rewrites that list under an exclusive flock of the folder, while reading
 * takes a shared one. Both install paths build the package in a hidden staging folder inside the
 * store, which keeps the final rename on one file system, and then move it into place. Loading
 * IntelliSense walks the enabled records and gathers their completion entries.
 */
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "EditorServices/BasicCompletionQuery.hpp"
#include "EditorServices/BasicLibraryManifest.hpp"
#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Foundation/BasicUserDirectories.hpp"
#include "Packages/BasicJSONCodingError.hpp"
#include "Packages/BasicSwiftLibraryBuildMetadata.hpp"
#include "Packages/BasicSwiftLibraryRuntimeError.hpp"

namespace fs = std::filesystem;

namespace {

// An flock of the store folder itself: nothing is created for it, and it survives the atomic
// replacement of the list file. No folder: no lock is needed, as there is nothing to read.
class FolderLock {
public:
    // Opening fails, leaving fd_ at -1, when the folder is missing or is not a directory; no lock
    // is then taken.
    FolderLock(const fs::path& folder, int operation) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // flock is retried only when a signal interrupts it; any other error ends the loop, and
        // the constructor returns without the lock being held.
        if (fd_ >= 0)
            while (::flock(fd_, operation) != 0 && errno == EINTR) { }
    }
    ~FolderLock()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// Every problem yields an empty set rather than an error: a failed read, an oversized text, a
// document that is not an array, or any element that is not a string. So ["a", 3] reads as {} and
// not {"a"}, and duplicate ids collapse in the set.
std::set<std::string> decodeEnabledList(const fs::path& path)
{
    try {
        const std::string text =
            BasicBoundedFileReader::read(path, BasicSwiftLibraryInstalledStore::maximumEnabledListBytes);
        if (text.size() > BasicSwiftLibraryInstalledStore::maximumEnabledListBytes) return {};
        const auto document = BasicJSONCoding::parse(text);
        if (!document.is_array()) return {};
        std::set<std::string> ids;
        for (const auto& element : document) {
            if (!element.is_string()) return {};
            ids.insert(element.get<std::string>());
        }
        return ids;
    } catch (const std::exception&) {
        return {};
    }
}

// The atomic write means a reader sees either the old list or the new one.
void writeEnabledList(const fs::path& path, const std::set<std::string>& ids)
{
    // std::set orders by bytes, which for UTF-8 is code point order.
    nlohmann::json document = nlohmann::json::array();
    for (const auto& id : ids) document.push_back(id);
    BasicFileWriting::writeAtomically(path, BasicJSONCoding::dump(document, true));
}

void removeQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string lowercased(const std::string& text) { return BasicUnicode::lowercased(text); }

// A folder that cannot be opened gives an empty list, and an iteration error keeps the records
// gathered so far. The extension matches ignoring case, so 'Net.SWLIB' counts, with 'Net' as its
// id. A package whose manifest fails to load or validate is skipped.
std::vector<BasicSwiftLibraryInstalledRecord> listPackages(const fs::path& folder, const std::set<std::string>& enabled)
{
    std::vector<BasicSwiftLibraryInstalledRecord> records;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return records;
    for (auto entry = entries; entry != fs::directory_iterator(); entry.increment(error)) {
        if (error) break;
        const fs::path path = entry->path();
        if (lowercased(path.extension().string()) != ".swlib") continue;
        try {
            const auto manifest =
                BasicSwiftLibraryManifest::load(BasicSwiftLibraryInstalledStore::manifestLocation(path));
            BasicSwiftLibraryInstalledRecord record;
            record.id = path.stem().string();
            record.name = manifest.name;
            record.namespaceName = manifest.namespaceName;
            record.version = manifest.version;
            record.packageURL = path;
            record.isEnabled = enabled.contains(record.id);
            records.push_back(std::move(record));
        } catch (const std::exception&) {
            // an unreadable package is left out of the listing
        }
    }
    // stable_sort keeps the directory order among names that compare equal ignoring case.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return BasicUnicode::caseInsensitiveCompare(a.name, b.name) < 0;
    });
    return records;
}

} // namespace

BasicSwiftLibraryInstalledStore::BasicSwiftLibraryInstalledStore(std::optional<fs::path> directoryURL)
    : directoryURL_(directoryURL ? *directoryURL
                                 : BasicUserDirectories::dataHomeDirectory() / "Orvanta" / "NativeLibraries")
{
}

// Returns the input unchanged when it already names a manifest.json in any letter case, and
// otherwise appends that name. For '/s/Net.swlib/' the normalized filename is empty, so the parent
// 'Net.swlib' is checked and '/s/Net.swlib/manifest.json' is returned.
fs::path BasicSwiftLibraryInstalledStore::manifestLocation(const fs::path& packageOrManifest)
{
    fs::path standardized = packageOrManifest.lexically_normal();
    if (!standardized.has_filename()) standardized = standardized.parent_path();
    if (lowercased(standardized.filename().string()) == "manifest.json") return packageOrManifest;
    return packageOrManifest / "manifest.json";
}

void BasicSwiftLibraryInstalledStore::moveIntoPlace(const fs::path& from, const fs::path& to) const
{
    if (move_)
        move_(from, to);
    else
        fs::rename(from, to);
}

// The shared lock lets readers overlap but keeps out setEnabled's read-modify-write.
std::set<std::string> BasicSwiftLibraryInstalledStore::readEnabledList() const
{
    FolderLock lock(directoryURL_, LOCK_SH);
    return decodeEnabledList(enabledURL());
}

// The lock is released before the packages are listed, so only the enabled list itself is read
// under it.
std::vector<BasicSwiftLibraryInstalledRecord> BasicSwiftLibraryInstalledStore::installedLibraries() const
{
    return listPackages(directoryURL_, readEnabledList());
}

// The folder is created first so the exclusive lock has a directory to open. The list is then
// decoded, changed and written while the lock is held, so concurrent callers cannot lose each
// other's changes.
void BasicSwiftLibraryInstalledStore::setEnabled(bool enabled, const std::string& packageID) const
{
    fs::create_directories(directoryURL_);
    FolderLock lock(directoryURL_, LOCK_EX);
    auto ids = decodeEnabledList(enabledURL());
    if (enabled) {
        // Erasing every id of the target's namespace, compared ignoring case, also erases the
        // target, which the insert below adds back. If packageID names no listed package, nothing
        // else is dropped and the id is still added.
        const auto records = listPackages(directoryURL_, ids);
        const auto target =
            std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.id == packageID; });
        if (target != records.end())
            for (const auto& record : records)
                if (BasicUnicode::equalsIgnoringCase(record.namespaceName, target->namespaceName)) ids.erase(record.id);
        ids.insert(packageID);
    } else {
        ids.erase(packageID);
    }
    writeEnabledList(enabledURL(), ids);
}

// configuration and swiftVersion both carry the host-linked marker, and builtAt is the current
// time in whole seconds.
std::string BasicSwiftLibraryInstalledStore::hostLinkedBuildMetadata(const BasicSwiftLibraryManifest& manifest)
{
    BasicSwiftLibraryBuildMetadata metadata;
    metadata.formatVersion = 1;
    metadata.name = manifest.name;
    metadata.version = manifest.version;
    metadata.namespaceName = manifest.namespaceName;
    metadata.product = manifest.product;
    metadata.providerType = manifest.providerType;
    metadata.configuration = std::string(BasicSwiftLibraryBuildMetadata::hostLinked);
    metadata.artifact = std::string(BasicSwiftLibraryBuildMetadata::hostLinkedArtifact);
    metadata.platform = std::string(BasicSwiftLibraryBuildMetadata::currentPlatform);
    metadata.architecture = BasicSwiftLibraryBuildMetadata::machineArchitecture();
    metadata.swiftVersion = std::string(BasicSwiftLibraryBuildMetadata::hostLinked);
    metadata.minimumOrvantaVersion = manifest.minimumOrvantaVersion;
    metadata.minimumSDKVersion = manifest.minimumSDKVersion;
    metadata.requestedCapabilities = manifest.capabilities;
    metadata.dependencies = manifest.dependencies;
    metadata.builtAt = BasicSwiftLibraryBuildMetadata::timestamp(static_cast<std::int64_t>(std::time(nullptr)));
    return metadata.encode();
}

// The id joins the lowercased namespace, the version with '/' turned into '-', and eight random
// lowercased characters. For example, namespace 'Net' and version '1.2.0/beta' give
// 'net-1.2.0-beta-' plus those characters, so each install gets a fresh folder.
fs::path BasicSwiftLibraryInstalledStore::install(const fs::path&,
                                                  const BasicSwiftLibraryBuildResult& buildResult) const
{
    const auto& manifest = buildResult.manifest();
    std::string version = manifest.version;
    std::replace(version.begin(), version.end(), '/', '-');
    const std::string id =
        lowercased(manifest.namespaceName) + "-" + version + "-" + lowercased(BasicUUID::randomText().substr(0, 8));
    const fs::path destination = directoryURL_ / (id + ".swlib");
    const fs::path staging = directoryURL_ / (".install-" + BasicUUID::randomText() + ".tmp");
    // create_directories also makes the store folder itself when it does not exist yet.
    fs::create_directories(staging / "Artifacts");
    try {
        BasicFileWriting::writeAtomically(staging / "manifest.json", manifest.encode());
        for (const fs::path& file : {buildResult.dynamicLibraryURL(), buildResult.intelliSenseIndexURL(),
                                     buildResult.buildMetadataURL(), buildResult.dependencyGraphURL()}) {
            // All four build artifacts must exist; the first missing one aborts with
            // missingBuildMetadata, and the catch below deletes the staging folder.
            if (!fs::exists(file)) throw BasicSwiftLibraryRuntimeError::missingBuildMetadata();
            fs::copy_file(file, staging / "Artifacts" / file.filename());
        }
        moveIntoPlace(staging, destination);
    } catch (...) {
        removeQuietly(staging);
        throw;
    }
    // Only after the move are other installs with the same namespace, ignoring case, and exactly
    // the same version disabled and deleted. Errors there are swallowed so the returned install
    // stands.
    for (const auto& record : installedLibraries())
        if (record.id != id && BasicUnicode::equalsIgnoringCase(record.namespaceName, manifest.namespaceName) &&
            record.version == manifest.version) {
            try {
                setEnabled(false, record.id);
            } catch (const std::exception&) {
            }
            removeQuietly(record.packageURL);
        }
    return destination;
}

// The id is fixed as '<namespace>-<version>-linked', so reinstalling the same version targets the
// same folder instead of adding one. The manifest is validated before anything is written.
fs::path BasicSwiftLibraryInstalledStore::installHostLinkedPackage(const fs::path&,
                                                                   const BasicSwiftLibraryParseResult& parsed,
                                                                   bool enable) const
{
    const auto& manifest = parsed.manifest();
    manifest.validate();
    const std::string id = lowercased(manifest.namespaceName) + "-" + manifest.version + "-linked";
    const fs::path destination = directoryURL_ / (id + ".swlib");
    const fs::path staging = directoryURL_ / (".install-" + BasicUUID::randomText() + ".tmp");
    const fs::path backup = directoryURL_ / (".install-" + BasicUUID::randomText() + ".backup");
    fs::create_directories(staging / "Artifacts");
    bool movedAside = false;
    try {
        BasicFileWriting::writeAtomically(staging / "manifest.json", manifest.encode());
        BasicFileWriting::writeAtomically(staging / "Artifacts" / "build-metadata.json",
                                          hostLinkedBuildMetadata(manifest));
        parsed.intelliSenseManifest().write(staging / "Artifacts" / "intellisense.sblibrary.json");
        fs::create_directories(directoryURL_);
        // The old install is kept aside until the new one is in place.
        if (fs::exists(fs::symlink_status(destination))) {
            fs::rename(destination, backup);
            movedAside = true;
        }
        moveIntoPlace(staging, destination);
    } catch (...) {
        removeQuietly(staging);
        // The backup returns only when nothing now sits at the destination. A failed restore is
        // ignored so the original exception is the one rethrown.
        if (movedAside && !fs::exists(fs::symlink_status(destination))) {
            std::error_code ignored;
            fs::rename(backup, destination, ignored);
        }
        throw;
    }
    // The backup is deleted only once the new package is in place. Enabling comes last, and its
    // errors reach the caller after the install has already succeeded.
    if (movedAside) removeQuietly(backup);
    if (enable) setEnabled(true, id);
    return destination;
}

// Keeps only entries whose library matches the record's namespace ignoring case and whose kind is
// 'method' or 'property', stored under the record's spelling with native status. A package whose
// index fails to load adds a failure such as 'Net: IntelliSense index unavailable (...)' while the
// others still load. Duplicates are removed once at the end.
BasicSwiftLibraryInstalledStore::IntelliSenseEntries
BasicSwiftLibraryInstalledStore::loadEnabledIntelliSenseEntries() const
{
    IntelliSenseEntries result;
    std::vector<BasicLibraryEntry> entries;
    for (const auto& record : installedLibraries()) {
        if (!record.isEnabled) continue;
        try {
            const auto index =
                BasicIntelliSense::loadManifest(record.packageURL / "Artifacts" / "intellisense.sblibrary.json");
            for (const auto& entry : index.entries) {
                if (!BasicUnicode::equalsIgnoringCase(entry.library, record.namespaceName) ||
                    (entry.kind != "method" && entry.kind != "property"))
                    continue;
                entries.emplace_back(record.namespaceName, entry.name, entry.signature, "", entry.kind,
                                     entry.insertText, BasicLibraryExecutionStatus::native);
            }
        } catch (const std::exception& error) {
            result.failures.push_back(record.name + ": IntelliSense index unavailable (" + error.what() + ")");
        }
    }
    result.entries = BasicIntelliSense::deduplicatedEntries(entries);
    return result;
}
