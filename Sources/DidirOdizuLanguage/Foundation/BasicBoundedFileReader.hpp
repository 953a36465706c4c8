#pragma once
// Reads a file without ever holding more than a given number of bytes plus one.
#include <cstdint>
#include <filesystem>
#include <string>

struct BasicBoundedFileReader {
    BasicBoundedFileReader() = delete;

    // The cap of whole-file reads of data a program names (File, CSV, arrays, dictionaries).
    static constexpr std::uintmax_t maximumDataFileBytes = 256ull * 1024 * 1024;
    // The cap of manifests and other small descriptions read from a package or build.
    static constexpr std::uintmax_t maximumManifestBytes = 1024ull * 1024;

    // The file's bytes, or its first `limit` + 1 bytes when it is larger than `limit` (so the
    // caller can tell "too large" by size() > limit). Opens without blocking, so a named pipe
    // cannot hold the caller. Throws BasicPlatformError when the file cannot be opened or read.
    static std::string read(const std::filesystem::path& path, std::uintmax_t limit);

    // The whole file; one larger than `limit` (an endless device such as /dev/zero included)
    // throws BasicPlatformError "Could not read the file '…': it is larger than N MB."
    static std::string readAll(const std::filesystem::path& path, std::uintmax_t limit);
};
