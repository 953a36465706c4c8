#pragma once
// The temporary folders in which the shelf publishes and installs. A flow creates one, and
// removes it on every way out once it exists.
#include <filesystem>
#include <string_view>

namespace ORVRegistryShelfWorkFolder {

// Creates `parent`/`prefix` + a fresh UUID (with any missing parents; the folder itself has mode
// 0700) and returns its path. Failures throw BasicPlatformError.
std::filesystem::path create(const std::filesystem::path& parent, std::string_view prefix);

// Deletes the folder and everything in it; links inside are removed, never followed. Any failure
// is ignored.
void remove(const std::filesystem::path& folder) noexcept;

} // namespace ORVRegistryShelfWorkFolder
