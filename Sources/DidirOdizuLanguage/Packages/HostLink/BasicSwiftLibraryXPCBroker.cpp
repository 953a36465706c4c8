/*
 * Loads the enabled native library packages into host sessions. `readRuntimePackage` reads an
 * installed package's manifest and build metadata with size and file-type checks, requires them to
 * agree with each other and with this platform and architecture, and reads the artifact with its
 * SHA-256 when a regular file is there. For each record, `loadEnabledProviders` reads the package,
 * starts a session, tries the linked load first and otherwise sends the artifact bytes. It then
 * requires the loaded namespace to match the manifest's, binds the manifest's identity, and wraps
 * the session in a provider. A failing record is recorded as "name: message" and the rest still
 * load.
 */
#include "Packages/HostLink/BasicSwiftLibraryXPCBroker.hpp"

#include <set>

#include <sys/stat.h>

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicSHA256.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicSwiftLibraryBuildMetadata.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"
#include "Packages/BasicSwiftLibraryRuntimeError.hpp"
#include "Packages/HostLink/BasicSwiftLibraryXPCProvider.hpp"

namespace fs = std::filesystem;
using RuntimeError = BasicSwiftLibraryRuntimeError;

namespace {

// The file's bytes after its size was checked with stat (a special file or a larger one never
// gets read); `tooLarge` decides what a larger file throws.
std::string readChecked(const fs::path& path, std::uintmax_t limit)
{
    // stat comes first, so a FIFO or device is never opened and a file over the limit throws
    // before any byte is read. The size is checked again on the bytes themselves, because the file
    // can change between stat and read.
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0)
        throw BasicPlatformError("Could not read the file '" + path.string() + "'", errno);
    if (!S_ISREG(status.st_mode))
        throw BasicPlatformError("Could not read the file '" + path.string() + "': it is not a regular file.");
    if (static_cast<std::uintmax_t>(status.st_size) > limit) throw RuntimeError::artifactTooLarge();
    std::string bytes = BasicBoundedFileReader::read(path, limit);
    if (bytes.size() > limit) throw RuntimeError::artifactTooLarge();
    return bytes;
}

// Used for the namespace, platform and architecture, while version and product must match exactly.
bool equalFolded(const std::string& a, const std::string& b)
{
    return BasicUnicode::lowercased(a) == BasicUnicode::lowercased(b);
}

} // namespace

BasicSwiftLibraryXPCBroker::RuntimePackage
BasicSwiftLibraryXPCBroker::readRuntimePackage(const BasicSwiftLibraryInstalledRecord& record)
{
    RuntimePackage package;
    package.manifest = readChecked(record.packageURL / "manifest.json", maximumMetadataBytes);
    package.metadata = readChecked(record.packageURL / "Artifacts" / "build-metadata.json", maximumMetadataBytes);
    const auto manifest = BasicSwiftLibraryManifest::decode(package.manifest);
    manifest.validate();
    const auto metadata = BasicSwiftLibraryBuildMetadata::decode(package.metadata);
    const std::string suffix(BasicSwiftLibraryBuildMetadata::libraryFileSuffix);
    // The artifact must be a bare file name that ends with the library suffix, in any case.
    // "lib.so" passes, but "../x.so" fails because its file name "x.so" differs from the whole,
    // and "." and ".." are refused by name. Any mismatch throws missingBuildMetadata.
    if (!equalFolded(metadata.namespaceName, manifest.namespaceName) || metadata.version != manifest.version ||
        metadata.product != manifest.product ||
        !equalFolded(metadata.platform, std::string(BasicSwiftLibraryBuildMetadata::currentPlatform)) ||
        !equalFolded(metadata.architecture, BasicSwiftLibraryBuildMetadata::machineArchitecture()) ||
        metadata.artifact.empty() || fs::path(metadata.artifact).filename().string() != metadata.artifact ||
        metadata.artifact == "." || metadata.artifact == ".." ||
        !BasicUnicode::lowercased(metadata.artifact).ends_with(suffix))
        throw RuntimeError::missingBuildMetadata();
    package.namespaceName = manifest.namespaceName;
    package.capabilities = manifest.capabilities;
    package.artifactName = metadata.artifact;

    const fs::path artifact = record.packageURL / "Artifacts" / metadata.artifact;
    struct stat status { };
    // A missing or non-regular artifact is not an error here: the package comes back without
    // artifact and digest, and only the non-linked load in `loadEnabledProviders` then fails.
    if (::stat(artifact.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        // An empty artifact is refused with the same error as an oversized one, both before
        // reading and after.
        if (status.st_size == 0) throw RuntimeError::artifactTooLarge();
        std::string bytes;
        try {
            bytes = readChecked(artifact, maximumArtifactBytes);
        } catch (const BasicPlatformError&) {
            return package; // unreadable: a host-linked package carries none
        }
        if (bytes.empty()) throw RuntimeError::artifactTooLarge();
        package.digest = BasicSHA256::hexDigest(bytes);
        package.artifact = std::move(bytes);
    }
    return package;
}

BasicSwiftLibraryXPCBroker::LoadResult
BasicSwiftLibraryXPCBroker::loadEnabledProviders(const std::vector<BasicSwiftLibraryInstalledRecord>& records,
                                                 const BasicNativeLibraryCapabilityHandler& capabilityHandler,
                                                 const Options& options)
{
    LoadResult result;
    // Each record runs in its own try, so one bad package adds a failure line and the loop goes
    // on; its session is dropped with the exception.
    for (const auto& record : records) {
        try {
            // The package is read first, so a broken install starts no process.
            const auto package = readRuntimePackage(record);
            auto session = std::make_shared<BasicSwiftLibraryXPCSession>(options, capabilityHandler);
            std::string loaded;
            // The linked load is used only when it reports success together with a namespace;
            // otherwise the artifact bytes are required.
            const auto [linked, linkedNamespace] = session->loadLinkedPackage(package.manifest, package.metadata);
            if (linked && linkedNamespace) {
                loaded = *linkedNamespace;
            } else {
                if (!package.artifact) throw RuntimeError::missingBuildMetadata();
                // The sizes are checked again before the bytes go to the session, with the same
                // limits `readRuntimePackage` applied.
                if (package.manifest.size() > maximumMetadataBytes || package.metadata.size() > maximumMetadataBytes ||
                    package.artifact->size() > maximumArtifactBytes)
                    throw RuntimeError::artifactTooLarge();
                loaded = session->loadPackage(package.manifest, package.metadata, package.artifactName, package.digest,
                                              *package.artifact);
            }
            // The comparison ignores case, but `bindIdentity` receives the manifest's spelling and
            // the provider receives the loaded one.
            if (!equalFolded(loaded, package.namespaceName))
                throw RuntimeError::namespaceMismatch(package.namespaceName, loaded);
            // Capability requests are answered under the manifest this application read.
            session->bindIdentity(package.namespaceName,
                                  std::set<std::string>(package.capabilities.begin(), package.capabilities.end()));
            result.providers.push_back(std::make_shared<BasicSwiftLibraryXPCProvider>(loaded, std::move(session)));
        } catch (const std::exception& error) {
            result.failures.push_back(record.name + ": " + error.what());
        }
    }
    return result;
}
