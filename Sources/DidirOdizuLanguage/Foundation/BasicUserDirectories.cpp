/*
 * Finds the user's home, documents and data folders. Home and data use an absolute environment
 * value first, then fixed fallbacks. Documents reads XDG_DOCUMENTS_DIR from the user-dirs.dirs
 * settings file before trying the environment. Every result passes through normalizedDirectory, so
 * callers get lexically normal paths without trailing slashes.
 */
#include "Foundation/BasicUserDirectories.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include <cstdlib>
#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string environmentValue(const char* name)
{
    // An unset variable and an empty one both give an empty string, which callers treat as absent.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path normalizedDirectory(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    std::string text = normal.string();
    // lexically_normal keeps a trailing slash ("/a/b/" stays as it is), so it is removed here,
    // though "/" itself is kept.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return fs::path(text);
}

// A value as the user-dirs file writes it: "$HOME/Documents" or "/data/Documents",
// double-quoted, with backslash escapes.
std::optional<fs::path> expandedValue(std::string_view raw, const fs::path& home)
{
    std::size_t start = raw.find_first_not_of(" \t");
    // The value must be double-quoted after optional blanks, and an unquoted value is refused.
    if (start == std::string_view::npos || raw[start] != '"') {
        return std::nullopt;
    }
    std::string value;
    bool closed = false;
    for (std::size_t i = start + 1; i < raw.size(); ++i) {
        char c = raw[i];
        // A backslash keeps the next character literally, so \" puts a quote in the value.
        if (c == '\\' && i + 1 < raw.size()) {
            value.push_back(raw[++i]);
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            value.push_back(c);
        }
    }
    if (!closed) {
        return std::nullopt;
    }
    constexpr std::string_view homePrefix = "$HOME";
    // $HOME is replaced only as a whole first component: "$HOME/Docs" expands, but "$HOMEX" does
    // not and then fails the absolute-path test.
    if (value.compare(0, homePrefix.size(), homePrefix) == 0 &&
        (value.size() == homePrefix.size() || value[homePrefix.size()] == '/')) {
        std::string rest = value.substr(homePrefix.size());
        value = home.string() + rest;
    }
    if (value.empty() || value.front() != '/') {
        return std::nullopt;
    }
    return normalizedDirectory(fs::path(value));
}

// The settings file's text, or nothing when it is missing, unreadable or too large to be one.
std::optional<std::string> userDirsText(const fs::path& file)
{
    try {
        return BasicBoundedFileReader::readAll(file, BasicBoundedFileReader::maximumManifestBytes);
    } catch (const BasicPlatformError&) {
        return std::nullopt;
    }
}

} // namespace

namespace BasicUserDirectories {

fs::path homeDirectory()
{
    std::string home = environmentValue("HOME");
    if (!home.empty() && home.front() == '/') {
        return normalizedDirectory(fs::path(home));
    }
    // Consulted only when HOME is unset or not absolute.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        return normalizedDirectory(fs::path(entry->pw_dir));
    }
    // When neither source gives an absolute path, the root folder is returned.
    return fs::path("/");
}

std::optional<fs::path> userDirsValue(std::string_view fileText, std::string_view key, const fs::path& home)
{
    std::optional<fs::path> result;
    std::size_t lineStart = 0;
    // Using <= visits a last line that has no newline, and a trailing newline adds one empty line,
    // which is skipped.
    while (lineStart <= fileText.size()) {
        std::size_t lineEnd = fileText.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = fileText.size();
        }
        std::string_view line = fileText.substr(lineStart, lineEnd - lineStart);
        std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line[first] != '#') {
            line.remove_prefix(first);
            std::size_t equals = line.find('=');
            // The key must be followed directly by '=', so blanks before the '=' make the line not
            // match.
            if (equals != std::string_view::npos && line.substr(0, equals) == key) {
                // The last assignment wins, as when the file is sourced by a shell.
                if (auto value = expandedValue(line.substr(equals + 1), home)) {
                    result = value;
                }
            }
        }
        lineStart = lineEnd + 1;
    }
    return result;
}

fs::path documentsDirectory()
{
    const fs::path home = homeDirectory();
    std::string configHome = environmentValue("XDG_CONFIG_HOME");
    fs::path configDirectory =
        (!configHome.empty() && configHome.front() == '/') ? fs::path(configHome) : home / ".config";
    if (const auto text = userDirsText(configDirectory / "user-dirs.dirs")) {
        if (auto value = userDirsValue(*text, "XDG_DOCUMENTS_DIR", home)) {
            return *value;
        }
    }
    // Reached when the file is missing, lacks the key or has no usable value.
    std::string fromEnvironment = environmentValue("XDG_DOCUMENTS_DIR");
    if (!fromEnvironment.empty() && fromEnvironment.front() == '/') {
        return normalizedDirectory(fs::path(fromEnvironment));
    }
    return home;
}

fs::path dataHomeDirectory()
{
    const std::string dataHome = environmentValue("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome.front() == '/') {
        return normalizedDirectory(fs::path(dataHome));
    }
    return normalizedDirectory(homeDirectory() / ".local" / "share");
}

} // namespace BasicUserDirectories
