#pragma once
// Index reading and path rules shared by the store's operations.
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageRecord.hpp"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ORVRegistryStoreRecords {

// The records of an index text, or nothing when any part of it does not decode.
std::optional<std::vector<ORVRegistryInstalledPackageRecord>> decodeIndex(std::string_view text);
// The index file's records sorted by slug, then version; empty when unreadable.
std::vector<ORVRegistryInstalledPackageRecord> read(const std::filesystem::path& index);
// `directory` + "/" + `relative` as text, standardised: an absolute relative path stays below.
std::filesystem::path joined(const std::filesystem::path& directory, std::string_view relative);
// True when `path` lies below `root` and is not `root` itself.
bool strictlyInside(const std::filesystem::path& path, const std::filesystem::path& root);

} // namespace ORVRegistryStoreRecords
