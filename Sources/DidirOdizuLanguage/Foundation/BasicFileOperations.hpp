#pragma once
// The disk operations behind the File members. Every failure throws BasicPlatformError with a
// full-sentence description that the members report through File.LastError or a runtime error.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace BasicFileOperations {

// The whole file, at most BasicBoundedFileReader::maximumDataFileBytes. Opens without blocking,
// so a named pipe cannot hold the program.
std::string readBytes(const std::filesystem::path& path);
// The whole file, which must be valid UTF-8.
std::string readText(const std::filesystem::path& path);

// Creates the folder that holds `path`, with all missing intermediate folders.
void createParentFolders(const std::filesystem::path& path);
// Creates the folder with all missing intermediate folders; an existing folder is fine.
void createFolder(const std::filesystem::path& path);

// Replaces the file with `bytes`: they go to a fresh file beside it that is then renamed over it.
void writeAtomically(const std::filesystem::path& path, std::string_view bytes);
// Adds `bytes` at the end of the existing file.
void appendToFile(const std::filesystem::path& path, std::string_view bytes);

// Removes the item (a folder with its contents; a link as the link); a missing item fails.
void removeItem(const std::filesystem::path& path);
// Copies the item (folders recursively, links as links), replacing whatever is at `destination`.
// Refuses to copy an item onto itself, into itself or over a folder that holds it; a copy that
// fails leaves the destination as it was.
void copyItem(const std::filesystem::path& source, const std::filesystem::path& destination);

// The full paths of the entries of the folder that are folders (`folders`) or not, hidden
// entries skipped, sorted by name with the localized case-insensitive comparison (stable).
std::vector<std::filesystem::path> listFolder(const std::filesystem::path& folder, bool folders);

// The lines of a text: every line feed, vertical tab, form feed, carriage return, next line,
// line separator and paragraph separator ends a line, so a trailing one gives an empty last line.
std::vector<std::string_view> splitLines(std::string_view text);

} // namespace BasicFileOperations
