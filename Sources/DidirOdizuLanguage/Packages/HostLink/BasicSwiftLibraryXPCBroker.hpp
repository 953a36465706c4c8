#pragma once
// Turns the installed records chosen for a run into providers: one Brisola session per record,
// a linked extension asked for first, the compiled library sent otherwise.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/BasicLibraryRuntimeProvider.hpp"
#include "Packages/BasicSwiftLibraryInstalledRecord.hpp"
#include "Packages/HostLink/BasicNativeLibraryCapabilityBroker.hpp"
#include "Packages/HostLink/BasicSwiftLibraryXPCSession.hpp"

struct BasicSwiftLibraryXPCBroker {
    BasicSwiftLibraryXPCBroker() = delete;

    static constexpr std::uintmax_t maximumMetadataBytes = 1000000;
    static constexpr std::uintmax_t maximumArtifactBytes = 52428800;

    using Options = BasicSwiftLibraryXPCSession::Options;

    struct RuntimePackage {
        std::string manifest; // the files' bytes, unchanged
        std::string metadata;
        std::string namespaceName;
        std::vector<std::string> capabilities;
        std::string artifactName;
        std::optional<std::string> artifact; // none when it could not be read
        std::string digest; // lower-case SHA-256 hex, empty without an artifact
    };

    struct LoadResult {
        std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> providers;
        std::vector<std::string> failures; // "<record name>: <description>"
    };

    // Never fails: each failing record gives one line, the others still load.
    static LoadResult loadEnabledProviders(const std::vector<BasicSwiftLibraryInstalledRecord>& records,
                                           const BasicNativeLibraryCapabilityHandler& capabilityHandler,
                                           const Options& options = {});

    // Throws file, decoding and validation errors, artifactTooLarge and missingBuildMetadata.
    static RuntimePackage readRuntimePackage(const BasicSwiftLibraryInstalledRecord& record);
};
