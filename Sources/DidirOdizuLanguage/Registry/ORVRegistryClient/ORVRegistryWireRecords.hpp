/*
 * Plain value records that carry registry data through the client. A page answer decodes into
 * summaries plus an optional pagination window, and a details answer decodes into one summary plus
 * its versions, so each top-level decode builds the whole nested tree. Share-upload and publish
 * answers decode into flat records. The last three records have no decode and are filled by the
 * client after it has fetched and hashed content. Defaulted == compares every field in declaration
 * order.
 */
#pragma once
// The records in which registry answers arrive, and the three the client builds for downloads.
// Each `decode` reads one JSON answer strictly and throws ORVRegistryError::invalidPayload.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The window a list answer reports. nextOffset is optional, so a page may carry no follow-up
// offset.
struct ORVRegistryPagination {
    std::int64_t limit = 0;
    std::int64_t offset = 0;
    std::optional<std::int64_t> nextOffset;
    friend bool operator==(const ORVRegistryPagination&, const ORVRegistryPagination&) = default;
};

struct ORVRegistryPackageSummary {
    std::string slug;
    std::string displayName;
    std::string namespaceName; // JSON key "namespace"
    std::optional<std::string> author;
    std::optional<std::string> summary;
    std::string latestVersion;
    std::optional<std::string> sha256;
    std::optional<std::int64_t> sizeBytes;
    std::optional<std::string> updatedAt;

    // Returns the slug by reference, so the reference is valid only while this summary lives.
    const std::string& id() const { return slug; }
    friend bool operator==(const ORVRegistryPackageSummary&, const ORVRegistryPackageSummary&) = default;
};

struct ORVRegistryPackageVersion {
    std::string version;
    std::string sha256;
    std::int64_t sizeBytes = 0;
    std::optional<std::string> publishedAt;

    // Returns the version by reference, so it is valid only while this record lives.
    const std::string& id() const { return version; }
    friend bool operator==(const ORVRegistryPackageVersion&, const ORVRegistryPackageVersion&) = default;
};

struct ORVRegistryPackagePage {
    std::vector<ORVRegistryPackageSummary> items;
    // Optional, so a page answer may decode without any window.
    std::optional<ORVRegistryPagination> pagination;
    static ORVRegistryPackagePage decode(std::string_view json);
};

struct ORVRegistryPackageDetailsResponse {
    ORVRegistryPackageSummary package;
    std::vector<ORVRegistryPackageVersion> versions;
    static ORVRegistryPackageDetailsResponse decode(std::string_view json);
};

struct ORVRegistryShareUpload {
    std::string code;
    std::string title;
    std::string url;
    std::optional<std::string> downloadUrl;
    std::string sha256;
    std::int64_t sizeBytes = 0;
    std::string deleteToken;
    static ORVRegistryShareUpload decode(std::string_view json);
};

struct ORVRegistryPublishResult {
    bool ok = false;
    std::string package;
    std::string namespaceName; // JSON key "namespace"
    std::string version;
    std::string sha256;
    std::int64_t sizeBytes = 0;
    std::string downloadUrl;
    std::string publishedAt;
    static ORVRegistryPublishResult decode(std::string_view json);
};

struct ORVRegistryVerifiedDownload {
    std::string data; // empty when the body was spooled to `spoolFile`
    std::string sha256;
    std::optional<std::string> suggestedFilename;
    // Set by the streaming download: the verified body in the folder the caller named.
    std::optional<std::filesystem::path> spoolFile;
};

// This record and ORVRegistrySharedProgram have no decode. The client fills them, and sha256 sits
// beside the body it describes.
struct ORVRegistryProjectDownload {
    std::string code;
    std::string title;
    std::string archive;
    std::string sha256;
};

struct ORVRegistrySharedProgram {
    std::string code;
    std::string title;
    std::string source;
    std::string sha256;
};
