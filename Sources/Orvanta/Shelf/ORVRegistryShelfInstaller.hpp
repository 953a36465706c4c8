#pragma once
// Turns the bytes of a registry package archive, which nobody has vouched for, into an installed
// package folder in the downloaded-package store: sizes capped before and after unpacking, no
// links, no names that leave the work folder, a private work folder, the package layout the
// parser accepts, and the identity the caller expected. Only then is a copy moved into place
// under a name that is not taken yet. Blocking; every failure throws (ORVRegistryShelfError for
// the archive's own faults).
#include "Packages/BasicSwiftLibraryParseResult.hpp"
#include "Shelf/ORVRegistryShelfArchive.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ORVRegistryShelfInstaller {

inline constexpr std::uint64_t maximumArchiveBytes = 52'428'800;
inline constexpr std::uint64_t maximumExpandedBytes = 262'144'000;
inline constexpr std::size_t maximumEntryCount = 5'000;
inline constexpr int maximumCopyNumber = 999;

// The checks made on an archive's listing before anything is unpacked, in this order: links and
// the running total of declared sizes (which starts at the archive's own size), then the number
// of entries, then the names.
void checkListing(const std::vector<ORVRegistryShelfArchive::Entry>& entries, std::uint64_t archiveBytes);

// Installs the archive into `root` (the store's folder) as <slug>-<version>.swlib, or with the
// first free suffix -2 … -999, and returns that folder. `expectedNamespace`, when given, must
// match the manifest's namespace ignoring case; the manifest's version must equal `version`.
std::filesystem::path installSourceArchive(const std::filesystem::path& root, std::string_view archive,
                                           std::string_view slug, std::string_view version,
                                           const std::optional<std::string>& expectedNamespace);

// The package parser as every shelf flow runs it (the Swift front end, no signing).
BasicSwiftLibraryParseResult parsePackage(const std::filesystem::path& packageFolder);

// The names of the manifest's dependencies in manifest order, as installations record them.
std::vector<std::string> dependencyNames(const BasicSwiftLibraryManifest& manifest);

// Slugs, namespaces and checksums are compared ignoring letter case.
bool equalIgnoringCase(std::string_view a, std::string_view b);

} // namespace ORVRegistryShelfInstaller
