#pragma once
// The private files of the broker (remembered grants, the audit log): folders created 0700,
// files 0600, a symbolic link in the file's place never followed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ORVOSPrivateFile {

// Creates the folder and any missing parents, each new one with mode 0700; existing folders
// keep their mode. Throws BasicPlatformError.
void createFolder(const std::filesystem::path& folder);

// The file's bytes; nothing when it is absent, unreadable, larger than `limit` or a symbolic
// link (a link put in the file's place is not trusted).
std::optional<std::string> read(const std::filesystem::path& path, std::uintmax_t limit);

// Replaces the file atomically and sets it to 0600 (a failure of that is ignored). A symbolic
// link in the file's place is replaced itself, its target left alone. Throws BasicPlatformError.
void write(const std::filesystem::path& path, std::string_view bytes);

} // namespace ORVOSPrivateFile
