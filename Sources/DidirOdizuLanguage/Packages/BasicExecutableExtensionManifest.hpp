#pragma once
// The manifest of an executable extension: a provider delivered as a separate component.
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

struct BasicExecutableExtensionManifest {
    std::int64_t formatVersion = 1;
    std::string name;
    std::string version;
    std::string namespaceName; // JSON key "namespace"
    std::string providerType;
    std::string minimumOrvantaVersion;
    std::string summary;

    // Reads, decodes and validates the manifest at `path`. Throws std::filesystem::filesystem_error
    // when the file cannot be read, nlohmann::json::exception when it does not decode, and
    // BasicExtensionError when it is not valid.
    static BasicExecutableExtensionManifest load(const std::filesystem::path& path);

    // All seven keys are required, with their JSON types; other keys are ignored.
    static BasicExecutableExtensionManifest fromJSON(const nlohmann::json& json);
    nlohmann::json toJSON() const;

    // Throws BasicExtensionError for the first rule that fails: format version 1, a valid
    // namespace, then a name and a valid provider type.
    void validate() const;

    friend bool operator==(const BasicExecutableExtensionManifest& a, const BasicExecutableExtensionManifest& b);
};
