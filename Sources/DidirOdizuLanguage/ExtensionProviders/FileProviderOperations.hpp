#pragma once
// The file system work that FilePlus and PowerFiles share. Failures throw BasicPlatformError
// with a full-sentence description.
#include <filesystem>

namespace FileProviderOperations {

// Throws when `path` is the program's folder, a folder holding it, the home folder or "/".
void requireReplaceable(const std::filesystem::path& workingDirectory, const std::filesystem::path& path);

// Copies or moves `source` to `destination`, creating the destination's folders and replacing
// what is there. The source must exist and differ from the destination before anything changes.
void transfer(const std::filesystem::path& workingDirectory, const std::filesystem::path& source,
              const std::filesystem::path& destination, bool move);

// Moves `source` to `destination`, which must not exist.
void renameWithoutReplacing(const std::filesystem::path& source, const std::filesystem::path& destination);

// Removes the item, a folder with its contents, unless it is protected.
void remove(const std::filesystem::path& workingDirectory, const std::filesystem::path& path);

} // namespace FileProviderOperations
