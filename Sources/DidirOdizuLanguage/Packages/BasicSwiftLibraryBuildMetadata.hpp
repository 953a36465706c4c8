#pragma once
// The record of Artifacts/build-metadata.json inside a built or installed native package.
#include "Packages/BasicSwiftLibraryDependency.hpp"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BasicSwiftLibraryBuildMetadata {
    // The platform name written by and required of this system's builds.
    static constexpr std::string_view currentPlatform = "Linux";
    // File-name suffix of a compiled native library.
    static constexpr std::string_view libraryFileSuffix = ".so";
    // configuration, swiftVersion and artifact of a package linked into Brisola.
    static constexpr std::string_view hostLinked = "host-linked";
    static constexpr std::string_view hostLinkedArtifact = "host-linked-placeholder.so";

    std::int64_t formatVersion = 1;
    std::string name;
    std::string version;
    std::string namespaceName; // JSON key "namespace"
    std::string product;
    std::string providerType;
    std::string configuration;
    std::string artifact;
    std::string platform;
    std::string architecture;
    std::string swiftVersion;
    std::string minimumOrvantaVersion;
    std::optional<std::string> minimumSDKVersion;
    std::vector<std::string> requestedCapabilities;
    std::vector<BasicSwiftLibraryDependency> dependencies;
    std::string builtAt;

    // The running machine's hardware name, as `uname -m` prints it (empty when unknown).
    static std::string machineArchitecture();
    // An ISO 8601 internet date and time in UTC, such as 2026-03-01T09:30:00Z.
    static std::string timestamp(std::int64_t secondsSinceEpoch);

    // Every key but "minimumSDKVersion" is required when reading; reading throws BasicJSONCodingError.
    nlohmann::json toJSON() const;
    static BasicSwiftLibraryBuildMetadata fromJSON(const nlohmann::json& object);
    std::string encode() const; // pretty-printed, keys ascending
    static BasicSwiftLibraryBuildMetadata decode(std::string_view json);

    friend bool operator==(const BasicSwiftLibraryBuildMetadata&, const BasicSwiftLibraryBuildMetadata&) = default;
};
