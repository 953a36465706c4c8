#pragma once
// Reads a file without ever holding more than a given number of bytes plus one.
#include <cstdint>
#include <filesystem>
#include <string>

struct BasicBoundedFileReader {
    BasicBoundedFileReader() = delete;

    // The file's bytes, or its first `limit` + 1 bytes when it is larger than `limit` (so the
    // caller can tell "too large" by size() > limit). Opens without blocking, so a named pipe
    // cannot hold the caller. Throws BasicPlatformError when the file cannot be opened or read.
    static std::string read(const std::filesystem::path& path, std::uintmax_t limit);
};
