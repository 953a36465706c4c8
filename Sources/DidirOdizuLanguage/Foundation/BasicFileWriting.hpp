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

// Replaces the file with `bytes` so that a reader sees the old or the new contents, never a
// mix: a fresh file in the same folder is written, flushed to disk, renamed over the file, and
// the folder is flushed. An existing file keeps its permissions; a symbolic link is written
// through to its target. The folder must exist. Throws BasicPlatformError naming `path`.
void writeAtomically(const std::filesystem::path& path, std::string_view bytes);

// True when `path` is `folder` or lies below it (both standardised, compared textually).
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);

} // namespace BasicFileWriting
