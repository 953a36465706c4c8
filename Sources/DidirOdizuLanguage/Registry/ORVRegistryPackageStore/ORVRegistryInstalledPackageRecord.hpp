#pragma once
// One installed package in the store's index, and one verified archive in its cache.
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

struct ORVRegistryInstalledPackageRecord {
    std::string slug;
    std::string version;
    std::string sha256;
    std::string packageRelativePath;
    std::string archiveRelativePath;
    double installedAt = 0; // seconds since 2001-01-01 00:00:00 UTC
    std::optional<std::string> pinnedVersion;
    std::vector<std::string> dependencyNames;

    // The slug lower-cased, "@", the version.
    std::string id() const;
    bool isPinned() const { return pinnedVersion.has_value(); }

    // Keys equal to the field names; every key but "pinnedVersion" required. Throws
    // BasicJSONCodingError.
    nlohmann::json toJSON() const;
    static ORVRegistryInstalledPackageRecord fromJSON(const nlohmann::json& object);

    friend bool operator==(const ORVRegistryInstalledPackageRecord&,
                           const ORVRegistryInstalledPackageRecord&) = default;
};

struct ORVRegistryCachedPackageArchive {
    std::string slug;
    std::string version;
    std::string sha256;
    std::filesystem::path archiveURL;

    std::string id() const;
    friend bool operator==(const ORVRegistryCachedPackageArchive&, const ORVRegistryCachedPackageArchive&) = default;
};

// The id form shared by records, cached archives and update candidates.
std::string orvRegistryPackageID(const std::string& slug, const std::string& version);
