#pragma once
// Saves downloaded bytes to a file atomically, replacing an existing file of that name.
#include <filesystem>
#include <string_view>

struct BasicDownloadWriter {
    BasicDownloadWriter() = delete;

    // Creates the missing parent folders, writes the bytes to a fresh hidden file beside
    // `path`, flushes it and moves it over `path`. Throws BasicPlatformError; on failure
    // nothing is left behind and an existing file is unchanged.
    static void writeReplacing(const std::filesystem::path& path, std::string_view bytes);
};
