#pragma once
// The user's standard folders on Linux.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace BasicUserDirectories {

// The user's home folder: $HOME when it is an absolute path, else the password database entry.
std::filesystem::path homeDirectory();

// The documents folder named by XDG_DOCUMENTS_DIR in the user-dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs, default ~/.config/user-dirs.dirs), then by the
// environment variable of the same name; the home folder when neither names one.
// The path is absolute and lexically normalised, without a trailing separator.
std::filesystem::path documentsDirectory();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; lexically normalised.
std::filesystem::path dataHomeDirectory();

// The value one user-dirs file gives for `key` (such as "XDG_DOCUMENTS_DIR"), with "$HOME"
// expanded to `home`; nothing when the key is absent or its value is not absolute.
std::optional<std::filesystem::path> userDirsValue(std::string_view fileText, std::string_view key,
                                                   const std::filesystem::path& home);

} // namespace BasicUserDirectories
