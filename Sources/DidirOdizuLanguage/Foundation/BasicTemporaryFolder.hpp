#pragma once
// The user's private temporary folder: $XDG_RUNTIME_DIR/orvanta, or /tmp/orvanta-<uid> when
// there is no usable runtime folder. It and its sub-folders have mode 0700 and must belong
// to the user; files in them are created exclusively, never through an existing name.
// Failures throw BasicPlatformError.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

struct BasicTemporaryFolder {
    BasicTemporaryFolder() = delete;

    // The private folder of the running user, created when missing.
    static std::filesystem::path privateFolder();

    // A folder directly inside the private folder ("Orvanta-Music"), created when missing.
    static std::filesystem::path subfolder(std::string_view name);

    // Where the private folder lives for a given runtime folder (may be null or empty) and
    // user: inside the runtime folder when it is an absolute path of an existing folder that
    // belongs to the user, otherwise /tmp/orvanta-<uid>.
    static std::filesystem::path privateFolderPath(const char* xdgRuntimeDir, uid_t uid);

    // Creates `folder` with mode 0700 when missing; an existing one must be a real folder
    // (not a symbolic link) that belongs to the user, and loses any group or other access.
    static void ensurePrivateFolder(const std::filesystem::path& folder);

    // Writes a new file at `path` atomically: the bytes go to a fresh hidden file in the same
    // folder, which is then moved to `path` without replacing anything. Fails when `path`
    // exists. The file has mode 0600.
    static void writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
};
