#pragma once
// The remembered grants of native libraries, kept in one JSON file per user. Nothing is cached:
// every call reads the file afresh, so changes made through another store object are seen.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Capabilities/ORVOSCapabilityGrant.hpp"

class ORVOSCapabilityGrantStore {
public:
    // The only failure of the store's own: a grant identity that can never be valid.
    class StoreError : public std::runtime_error {
    public:
        StoreError() : std::runtime_error("The OS capability grant identity is invalid.") { }
    };

    // A larger file is not read (it counts as holding no grants).
    static constexpr std::uintmax_t maximumFileBytes = 4ull * 1024 * 1024;

    // `fileURL` absent: $XDG_DATA_HOME/Orvanta/CapabilityGrants.json. Touches no file.
    explicit ORVOSCapabilityGrantStore(std::optional<std::filesystem::path> fileURL = std::nullopt);

    static std::filesystem::path defaultFileURL();
    const std::filesystem::path& fileURL() const { return fileURL_; }

    // Every valid grant of the file, sorted by namespace (localized, case-insensitive), then by
    // capability and operation (ordinal). An absent or undecodable file gives none.
    std::vector<ORVOSCapabilityGrant> grants() const;

    bool isGranted(std::string_view namespaceName, std::string_view capability, std::string_view operation) const;

    // Records a grant stamped now, replacing one with the same key, and returns it. Throws
    // StoreError for an invalid identity, BasicPlatformError when the file cannot be written.
    ORVOSCapabilityGrant grant(std::string_view namespaceName, std::string_view capability, std::string_view operation);

    // Removes the grants with the same key; true when any was. Writes only when something went.
    bool revoke(std::string_view namespaceName, std::string_view capability, std::string_view operation);

    // Removes every grant of one library and answers how many; always rewrites the file.
    // Throws StoreError for a blank namespace.
    std::size_t revokeAll(std::string_view namespaceName);

    static bool isValid(const ORVOSCapabilityGrant& grant);

private:
    std::vector<ORVOSCapabilityGrant> loadLocked() const;
    void writeLocked(const std::vector<ORVOSCapabilityGrant>& grants) const;

    std::filesystem::path fileURL_;
    mutable std::mutex lock_;
};
