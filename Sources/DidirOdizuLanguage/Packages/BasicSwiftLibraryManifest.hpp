#pragma once
// The manifest.json of a native (.swlib) library package.
#include "Packages/BasicSwiftLibraryDependency.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BasicSwiftLibraryManifest {
    std::int64_t formatVersion = 1;
    std::string name;
    std::string version;
    std::string namespaceName; // JSON key "namespace"
    std::string product;
    std::string providerType;
    std::string minimumOrvantaVersion = "0.1.5";
    std::string minimumSDKVersion = "0.0.0";
    std::optional<std::string> author;
    std::string summary;
    std::vector<std::string> capabilities;
    std::vector<BasicSwiftLibraryDependency> dependencies;

    // Reads a package folder's manifest.json, or the named manifest.json file, decodes and
    // validates it. Throws std::filesystem::filesystem_error, BasicJSONCodingError or
    // BasicSwiftLibraryError.
    static BasicSwiftLibraryManifest load(const std::filesystem::path& packageOrManifest);

    // Throws BasicSwiftLibraryError (unsupportedManifestVersion or invalidManifest) at the first fault.
    void validate() const;

    // JSON object form; reading fills defaults for missing or null optional keys and does not
    // validate. Reading throws BasicJSONCodingError.
    nlohmann::json toJSON() const;
    static BasicSwiftLibraryManifest fromJSON(const nlohmann::json& object);
    std::string encode() const; // pretty-printed, keys ascending
    static BasicSwiftLibraryManifest decode(std::string_view json);

    friend bool operator==(const BasicSwiftLibraryManifest&, const BasicSwiftLibraryManifest&) = default;
};
