/*
 * Serves the application's host calls: serve reads a call's selector and arguments, runs the
 * matching load, invoke, property or reset operation, and replies over the link with a JSON array.
 * Loaded providers and their lowercased declared capabilities sit in maps keyed by lowercased
 * namespace under lock_, beside the folders of packages written to disk. reset clears all three
 * and deletes those folders. Each provider call runs inside bound, which installs the forwarder's
 * handler for that namespace so capability requests reach the broker. The operation methods catch
 * std::exception and put its text in the reply instead of throwing.
 */
#include "BrisolaHost.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BrisolaHostError.hpp"
#include "Foundation/BasicBase64.hpp"
#include "Foundation/BasicSHA256.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "LinkedExtensions/LinkedExtensionRegistry.hpp"
#include "ORVOSSDKCompatibilityReport.hpp"
#include "ORVOSVersion.hpp"
#include "Packages/BasicLibraryRPCValue.hpp"
#include "Packages/BasicSwiftLibraryBuildMetadata.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"
#include "Packages/BasicSwiftLibraryRuntimeLoader.hpp"

namespace {

// The JSON null placed in reply slots that carry no value.
const nlohmann::json nothing = nullptr;

std::string lowercased(const std::string& text) { return BasicUnicode::lowercased(text); }

// Throws with the report's reasons appended when the manifest's minimum SDK or Orvanta version
// does not fit this runtime.
void validateSDKCompatibility(const BasicSwiftLibraryManifest& manifest)
{
    const auto report = ORVOSSDKCompatibilityReport::evaluate(
        manifest.minimumSDKVersion, manifest.minimumOrvantaVersion, std::string(ORVOSVersion::minimumSystemVersion),
        ORVOSSDKCompatibilityReport::defaultHostVersion());
    if (report.isCompatible) return;
    std::string text = "This native library is incompatible with the current Orvanta/OS SDK runtime.";
    for (const auto& reason : report.reasons) text += " " + reason;
    throw BrisolaHostError::invalidPackage(text);
}

// Unlike the loading check, this one compares providerType and ignores the artifact name, since a
// linked package has no artifact file.
bool metadataMatchesForLinking(const BasicSwiftLibraryBuildMetadata& metadata,
                               const BasicSwiftLibraryManifest& manifest)
{
    return lowercased(metadata.namespaceName) == lowercased(manifest.namespaceName) &&
        metadata.version == manifest.version && metadata.product == manifest.product &&
        metadata.providerType == manifest.providerType &&
        metadata.minimumOrvantaVersion == manifest.minimumOrvantaVersion &&
        metadata.minimumSDKVersion.value_or("1.0.0") == manifest.minimumSDKVersion &&
        lowercased(metadata.platform) == lowercased(std::string(BasicSwiftLibraryBuildMetadata::currentPlatform)) &&
        lowercased(metadata.architecture) == lowercased(BasicSwiftLibraryBuildMetadata::machineArchitecture());
}

bool metadataMatchesForLoading(const BasicSwiftLibraryBuildMetadata& metadata,
                               const BasicSwiftLibraryManifest& manifest, const std::string& artifactName)
{
    return lowercased(metadata.namespaceName) == lowercased(manifest.namespaceName) &&
        metadata.version == manifest.version && metadata.product == manifest.product &&
        metadata.minimumOrvantaVersion == manifest.minimumOrvantaVersion &&
        metadata.minimumSDKVersion.value_or("1.0.0") == manifest.minimumSDKVersion &&
        metadata.artifact == artifactName &&
        lowercased(metadata.platform) == lowercased(std::string(BasicSwiftLibraryBuildMetadata::currentPlatform)) &&
        lowercased(metadata.architecture) == lowercased(BasicSwiftLibraryBuildMetadata::machineArchitecture());
}

// Creates a new file that must not exist yet (no link followed), writes it whole and syncs it.
void writeExclusive(const std::filesystem::path& path, const std::string& bytes, mode_t mode)
{
    // The file is created owner-only and gets its final mode only after it is written and synced;
    // O_EXCL and O_NOFOLLOW make an existing file or link at the path fail.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw BrisolaHostError::invalidPackage("The package file " + path.filename().string() +
                                               " could not be created.");
    std::size_t done = 0;
    bool failed = false;
    while (done < bytes.size() && !failed) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried; a zero-byte write counts as a failure so the loop
        // cannot spin.
        if (written < 0 && errno == EINTR) continue;
        failed = written <= 0;
        if (!failed) done += static_cast<std::size_t>(written);
    }
    // Once a write has failed, the sync and mode change are skipped.
    failed = failed || ::fsync(fd) != 0 || ::fchmod(fd, mode) != 0;
    ::close(fd);
    if (failed)
        throw BrisolaHostError::invalidPackage("The package file " + path.filename().string() +
                                               " could not be written.");
}

std::string encodeResult(const BasicRuntimeValue& value)
{
    // The limit applies to the JSON text before Base64, which makes it about a third larger.
    const std::string json = BasicLibraryRPCValue(value).encode();
    if (json.size() > BrisolaHost::maximumRPCBytes) throw BrisolaHostError::payloadTooLarge();
    return BasicBase64::encode(json);
}

} // namespace

BrisolaHost::BrisolaHost(BasicHostLink& link, std::filesystem::path packageRoot,
                         std::chrono::milliseconds capabilityWait)
    : link_(link), packageRoot_(std::move(packageRoot)), forwarder_(link, capabilityWait)
{
}

// Returns a shared_ptr copy, so the caller keeps the provider alive even if reset clears the map
// meanwhile; nullptr when the namespace is unknown.
std::shared_ptr<BasicLibraryRuntimeProvider> BrisolaHost::provider(const std::string& namespaceName)
{
    std::lock_guard guard(lock_);
    const auto found = providers_.find(lowercased(namespaceName));
    return found == providers_.end() ? nullptr : found->second;
}

// Returns a copy, so the caller never holds a reference into the map after the lock is released.
std::set<std::string> BrisolaHost::declaredCapabilities(const std::string& namespaceName)
{
    std::lock_guard guard(lock_);
    const auto found = declaredCapabilitiesByNamespace_.find(lowercased(namespaceName));
    return found == declaredCapabilitiesByNamespace_.end() ? std::set<std::string>{} : found->second;
}

void BrisolaHost::reset()
{
    std::vector<std::string> folders;
    {
        std::lock_guard guard(lock_);
        providers_.clear();
        declaredCapabilitiesByNamespace_.clear();
        // The folders are taken out under the lock but deleted after it, and deletion errors are
        // ignored.
        folders.swap(temporaryPackages_);
    }
    for (const auto& folder : folders) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

// The declared set is read once and given both to the handler and to the runtime, so both check
// the same set.
template <class Body> auto BrisolaHost::bound(const std::string& namespaceName, Body&& body)
{
    const auto declared = declaredCapabilities(namespaceName);
    return ORVOSCapabilityRuntime::withRequestHandler(forwarder_.handlerFor(namespaceName, declared), declared,
                                                      std::forward<Body>(body));
}

// Replies [loaded, namespace, error]; a namespace with no linked extension gives [false, null,
// null], which is no error.
nlohmann::json BrisolaHost::loadLinkedPackage(const std::string& manifestJSON, const std::string& buildMetadataJSON)
{
    try {
        if (manifestJSON.size() > maximumMetadataBytes || buildMetadataJSON.size() > maximumMetadataBytes)
            throw BrisolaHostError::invalidPackage("The linked package metadata exceeds the safety limit.");
        const auto manifest = BasicSwiftLibraryManifest::decode(manifestJSON);
        manifest.validate();
        validateSDKCompatibility(manifest);
        const auto metadata = BasicSwiftLibraryBuildMetadata::decode(buildMetadataJSON);
        if (!metadataMatchesForLinking(metadata, manifest))
            throw BrisolaHostError::invalidPackage("The package metadata does not match its manifest.");
        std::shared_ptr<BasicLibraryRuntimeProvider> linked = LinkedExtensionRegistry::make(manifest.namespaceName);
        if (!linked) return {false, nothing, nothing};
        if (lowercased(linked->namespaceName()) != lowercased(manifest.namespaceName))
            throw BrisolaHostError::invalidPackage(
                "The linked provider namespace does not match its package manifest.");
        // An empty folder string means nothing is recorded for reset to delete.
        registerProvider(manifest.namespaceName, linked, manifest.capabilities, {});
        return {true, linked->namespaceName(), nothing};
    } catch (const std::exception& error) {
        return {false, nothing, error.what()};
    }
}

void BrisolaHost::registerProvider(const std::string& namespaceName,
                                   std::shared_ptr<BasicLibraryRuntimeProvider> provider,
                                   const std::vector<std::string>& capabilities, const std::string& packageFolder)
{
    std::set<std::string> declared;
    for (const auto& capability : capabilities) declared.insert(lowercased(capability));
    std::lock_guard guard(lock_);
    const std::string key = lowercased(namespaceName);
    providers_[key] = std::move(provider);
    declaredCapabilitiesByNamespace_[key] = std::move(declared);
    if (!packageFolder.empty()) temporaryPackages_.push_back(packageFolder);
}

// Replies [namespace, error]; the artifact is written into a fresh folder, loaded from there and
// registered with that folder for reset to delete.
nlohmann::json BrisolaHost::loadPackage(const std::string& manifestJSON, const std::string& buildMetadataJSON,
                                        const std::string& artifactName, const std::string& artifactSHA256,
                                        const std::string& artifactData)
{
    std::filesystem::path folder;
    try {
        // Bytes below 0x20 and DEL in the artifact name are refused along with the checks below.
        const bool controlCharacter = std::any_of(artifactName.begin(), artifactName.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        });
        // The name must be a single path element with the library suffix, in any case, so the
        // artifact can only land directly inside Artifacts.
        if (manifestJSON.size() > maximumMetadataBytes || buildMetadataJSON.size() > maximumMetadataBytes ||
            artifactData.empty() || artifactData.size() > maximumArtifactBytes || artifactName.empty() ||
            controlCharacter || artifactName.find('/') != std::string::npos || artifactName == "." ||
            artifactName == ".." ||
            !lowercased(artifactName).ends_with(std::string(BasicSwiftLibraryBuildMetadata::libraryFileSuffix)))
            throw BrisolaHostError::invalidPackage(
                "The package payload exceeds a safety limit or has an invalid artifact name.");
        // The digest is checked before any metadata is decoded or anything is written; hex case is
        // ignored on both sides.
        if (lowercased(BasicSHA256::hexDigest(artifactData)) != lowercased(artifactSHA256))
            throw BrisolaHostError::integrityFailure();
        const auto manifest = BasicSwiftLibraryManifest::decode(manifestJSON);
        manifest.validate();
        validateSDKCompatibility(manifest);
        const auto metadata = BasicSwiftLibraryBuildMetadata::decode(buildMetadataJSON);
        if (!metadataMatchesForLoading(metadata, manifest, artifactName))
            throw BrisolaHostError::invalidPackage(
                "The build metadata does not match the library manifest or this Mac.");

        // A fresh random folder per load keeps the exclusive creates from meeting an older
        // package's files.
        folder = packageRoot_ / ("ORV-NativeLibrary-" + BasicUUID::randomText());
        std::filesystem::create_directories(folder / "Artifacts");
        try {
            writeExclusive(folder / "manifest.json", manifestJSON, 0600);
            writeExclusive(folder / "Artifacts" / "build-metadata.json", buildMetadataJSON, 0600);
            // The artifact is made read and execute for its owner, without write.
            writeExclusive(folder / "Artifacts" / artifactName, artifactData, 0500);
            std::shared_ptr<BasicLibraryRuntimeProvider> loaded = BasicSwiftLibraryRuntimeLoader::load(folder, true);
            if (lowercased(loaded->namespaceName()) != lowercased(manifest.namespaceName))
                throw BrisolaHostError::invalidPackage("The compiled provider namespace does not match its manifest.");
            registerProvider(manifest.namespaceName, loaded, manifest.capabilities, folder.string());
            return {loaded->namespaceName(), nothing};
        } catch (...) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            throw;
        }
    } catch (const std::exception& error) {
        return {nothing, error.what()};
    }
}

// Replies [handled, Base64 result JSON, error]; an unknown namespace or a member the provider does
// not answer gives [false, null, null].
nlohmann::json BrisolaHost::invoke(const std::string& namespaceName, const std::string& member,
                                   const std::string& argumentsJSON)
{
    try {
        if (argumentsJSON.size() > maximumRPCBytes) throw BrisolaHostError::payloadTooLarge();
        const auto target = provider(namespaceName);
        if (!target) return {false, nothing, nothing};
        const auto wire = BasicLibraryRPCValue::decodeArguments(argumentsJSON);
        // The argument count is checked after decoding, on top of the byte limit on the raw JSON.
        if (wire.size() > maximumArguments) throw BrisolaHostError::payloadTooLarge();
        std::vector<BasicRuntimeValue> arguments;
        arguments.reserve(wire.size());
        for (const auto& value : wire) arguments.push_back(value.runtimeValue());
        const auto result = bound(namespaceName, [&] { return target->invoke(member, arguments); });
        if (!result) return {false, nothing, nothing};
        return {true, encodeResult(*result), nothing};
    } catch (const std::exception& error) {
        return {false, nothing, error.what()};
    }
}

nlohmann::json BrisolaHost::getProperty(const std::string& namespaceName, const std::string& property)
{
    try {
        const auto target = provider(namespaceName);
        if (!target) return {false, nothing, nothing};
        const auto result = bound(namespaceName, [&] { return target->value(property); });
        if (!result) return {false, nothing, nothing};
        return {true, encodeResult(*result), nothing};
    } catch (const std::exception& error) {
        return {false, nothing, error.what()};
    }
}

// Replies [handled, error]; an unknown namespace gives [false, null].
nlohmann::json BrisolaHost::setProperty(const std::string& namespaceName, const std::string& property,
                                        const std::string& valueJSON)
{
    try {
        if (valueJSON.size() > maximumRPCBytes) throw BrisolaHostError::payloadTooLarge();
        const auto target = provider(namespaceName);
        if (!target) return {false, nothing};
        const auto wire = BasicLibraryRPCValue::decode(valueJSON);
        const bool handled = bound(namespaceName, [&] { return target->setValue(wire.runtimeValue(), property); });
        return {handled, nothing};
    } catch (const std::exception& error) {
        return {false, error.what()};
    }
}

namespace {

// Argument `index` of a call as text; Base64 bytes decoded when `bytes`.
std::optional<std::string> argument(const nlohmann::json& arguments, std::size_t index, bool bytes)
{
    // A non-array argument list, an index out of range, a non-string value or bad Base64 all give
    // nullopt.
    if (!arguments.is_array() || index >= arguments.size() || !arguments[index].is_string()) return std::nullopt;
    const auto& text = arguments[index].get_ref<const std::string&>();
    if (!bytes) return text;
    auto decoded = BasicBase64::decode(text);
    if (!decoded) return std::nullopt;
    return std::string(decoded->begin(), decoded->end());
}

} // namespace

// Returns false without replying when the selector is unknown; otherwise sends exactly one reply
// under the call's id.
bool BrisolaHost::serve(const nlohmann::json& call)
{
    const auto& id = call["id"];
    const std::string selector = call.value("m", "");
    const nlohmann::json& arguments = call.contains("a") ? call["a"] : nothing;
    const auto text = [&](std::size_t index) { return argument(arguments, index, false); };
    const auto bytes = [&](std::size_t index) { return argument(arguments, index, true); };
    // Builds a count-slot reply in the shape of a failed operation: false first, nulls between,
    // the message last; malformed(3) gives [false, null, message] and malformed(2) gives [false,
    // message].
    const auto malformed = [](std::size_t count) {
        nlohmann::json reply = nlohmann::json::array();
        for (std::size_t index = 0; index + 1 < count; ++index)
            reply.push_back(index == 0 ? nlohmann::json(false) : nothing);
        reply.push_back("The host call's arguments are malformed.");
        return reply;
    };

    nlohmann::json reply;
    if (selector == "loadLinkedPackageWithManifestJSON:buildMetadataJSON:reply:") {
        const auto manifest = bytes(0), metadata = bytes(1);
        reply = manifest && metadata ? loadLinkedPackage(*manifest, *metadata) : malformed(3);
    } else if (selector ==
               "loadPackageWithManifestJSON:buildMetadataJSON:artifactName:artifactSHA256:artifactData:reply:") {
        const auto manifest = bytes(0), metadata = bytes(1), name = text(2), digest = text(3), artifact = bytes(4);
        // The load reply's first slot is the namespace, not a flag, so its malformed shape is
        // [null, message].
        reply = manifest && metadata && name && digest && artifact
            ? loadPackage(*manifest, *metadata, *name, *digest, *artifact)
            : nlohmann::json::array({nothing, "The host call's arguments are malformed."});
    } else if (selector == "invokeWithNamespace:member:argumentsJSON:reply:") {
        const auto namespaceName = text(0), member = text(1), json = bytes(2);
        reply = namespaceName && member && json ? invoke(*namespaceName, *member, *json) : malformed(3);
    } else if (selector == "getPropertyWithNamespace:property:reply:") {
        const auto namespaceName = text(0), property = text(1);
        reply = namespaceName && property ? getProperty(*namespaceName, *property) : malformed(3);
    } else if (selector == "setPropertyWithNamespace:property:valueJSON:reply:") {
        const auto namespaceName = text(0), property = text(1), json = bytes(2);
        reply = namespaceName && property && json ? setProperty(*namespaceName, *property, *json) : malformed(2);
    } else if (selector == "resetWithReply:") {
        reset();
        // A reset reply carries no values.
        reply = nlohmann::json::array();
    } else {
        return false;
    }
    link_.reply(id, std::move(reply));
    return true;
}
