#pragma once
// Writes that survive a crash or a kill at any moment: the old file or the new one, never a part.
#include <filesystem>
#include <string_view>

namespace ORVRegistryDurableFile {

// Replaces `path` with `bytes`: an unnamed file in the same folder (O_TMPFILE where the file
// system has it, else a hidden one) is written, synced, given a name, renamed over `path`, and
// the folder synced. Throws BasicPlatformError; on failure `path` is as it was.
void replace(const std::filesystem::path& path, std::string_view bytes);

// Renames `from` over `to` (same file system) and syncs the folder of `to`.
void moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Syncs a folder's entries to disk. Throws BasicPlatformError.
void syncFolder(const std::filesystem::path& folder);

// Creates the folder (parents too) and fails when it, or an existing part on the way down from
// `trustedRoot` (exclusive), is a symbolic link or not a folder.
void createFolderWithoutLinks(const std::filesystem::path& trustedRoot, const std::filesystem::path& folder);

} // namespace ORVRegistryDurableFile
