#pragma once
// The packages downloaded from the registry: a cache of verified archives (Cache/{slug}/{version}.zip
// with a ".sha256" sidecar), an index of installed package folders (installed-packages.json) and
// pins. Holds nothing in memory: every operation reads the disk, every change writes it back
// atomically. Paths from outside (slugs, versions, index records, links) never lead out of it.
#include "Packages/BasicSwiftLibraryDependency.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryDependencyRecords.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageRecord.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryStoreError.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ORVRegistryInstalledPackageStore {
public:
    static constexpr std::uint64_t maximumArchiveBytes = 52'428'800;
    static constexpr std::uint64_t maximumIndexBytes = 64u * 1024u * 1024u;

    // `directory` absent: $XDG_DATA_HOME/Orvanta/DownloadedPackages. Creates nothing on disk.
    explicit ORVRegistryInstalledPackageStore(std::optional<std::filesystem::path> directory = std::nullopt);
    static std::filesystem::path defaultDirectory();

    const std::filesystem::path& directoryURL() const { return directory_; }
    const std::filesystem::path& cacheDirectoryURL() const { return cacheDirectory_; }
    const std::filesystem::path& indexURL() const { return index_; }

    // The index sorted by slug, then version (code point order). Unreadable reads as empty.
    std::vector<ORVRegistryInstalledPackageRecord> records() const;
    // Restore points: slug (localized, case-insensitive), then version newest first.
    std::vector<ORVRegistryCachedPackageArchive> cachedArchives() const;

    // The cached archive's bytes and digest, checked against its sidecar.
    std::pair<std::string, std::string> readVerifiedCachedArchive(std::string_view slug,
                                                                  std::string_view version) const;
    // Caches verified bytes; returns the archive's location.
    std::filesystem::path cacheVerifiedArchive(std::string_view bytes, std::string_view slug, std::string_view version,
                                               std::string_view expectedSHA256);
    // The folder where the client may spool a download for cacheVerifiedArchiveFile (created).
    std::filesystem::path spoolDirectory();
    // Caches a spooled download by renaming it into place, after hashing it again.
    std::filesystem::path cacheVerifiedArchiveFile(const std::filesystem::path& spoolFile, std::string_view slug,
                                                   std::string_view version, std::string_view expectedSHA256);

    void recordInstallation(std::string_view slug, std::string_view version, std::string_view sha256,
                            const std::filesystem::path& packageURL, std::vector<std::string> dependencyNames);
    void pin(std::string_view slug, std::string_view version);
    void unpin(std::string_view slug);
    void uninstall(std::string_view slug, std::string_view version);
    // The store directory joined with the record's relative path (as text, so it cannot escape).
    std::filesystem::path packageURL(const ORVRegistryInstalledPackageRecord& record) const;

    // Dependencies (read-only; nothing throws).
    std::vector<ORVRegistryDependencyStatus>
    dependencyStatuses(const std::vector<BasicSwiftLibraryDependency>& dependencies,
                       const std::optional<std::filesystem::path>& packageFolder) const;
    ORVRegistryDependencyResolutionReport resolveDependencies(const ORVRegistryInstalledPackageRecord& root) const;
    std::vector<ORVRegistryDependencyIssue> validateAllInstalledDependencyTrees() const;
    std::vector<ORVRegistryPackageUpdateCandidate>
    updateCandidates(const std::vector<std::pair<std::string, std::string>>& latestVersions) const;

    // "^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$"
    static bool isValidPathComponent(std::string_view component);
    // The current record of a slug among `records` (index order): the pinned one, else the highest.
    static std::optional<ORVRegistryInstalledPackageRecord>
    currentRecord(const std::vector<ORVRegistryInstalledPackageRecord>& records, std::string_view slug);

private:
    void save(const std::vector<ORVRegistryInstalledPackageRecord>& records) const;
    std::filesystem::path resolvedRoot() const;
    // Cache/{slug} for an existing folder matching the slug ignoring case, else Cache/{slug}.
    std::filesystem::path slugFolder(std::string_view slug) const;
    void replaceCachedArchive(const std::filesystem::path& folder, std::string_view version, const std::string& digest,
                              const std::function<void(const std::filesystem::path&)>& place);

    std::filesystem::path directory_;
    std::filesystem::path cacheDirectory_;
    std::filesystem::path index_;
};
