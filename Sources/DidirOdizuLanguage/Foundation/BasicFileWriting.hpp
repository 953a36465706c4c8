#pragma once
// Small pieces shared by everything that writes files through descriptors.
#include <filesystem>
#include <string>
#include <string_view>

namespace BasicFileWriting {

// "'<path>'", the form paths take in platform error messages.
std::string quoted(const std::filesystem::path& path);

// Writes every byte, retrying after interruptions; throws BasicPlatformError naming `path`.
void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path);

// True when `path` is `folder` or lies below it (both standardised, compared textually).
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);

} // namespace BasicFileWriting
