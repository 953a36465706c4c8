#pragma once
// How the built-in library turns a program's path text into a file location.
//
// Programs written for Windows use backslashes, drive letters and files laid out beside the
// program; relative paths are looked up ignoring case below the run's working directory, so
// such programs find their files on a case-sensitive file system. Resolution never fails: a
// path that cannot be found resolves to where it would be created.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class BasicRuntime;

// The file location of `pathText` for the run (relative paths against its workingDirectory).
std::filesystem::path resolvedFileURL(const BasicRuntime& runtime, std::string_view pathText);
std::filesystem::path resolvedFileURL(const std::filesystem::path& workingDirectory, std::string_view pathText);

// The location of an existing item below the working directory named by the relative path
// `pathText`, found component by component, an exact name first and otherwise the first
// listed entry (hidden ones skipped) equal to it ignoring ASCII case. Nothing when no such
// item exists or the path holds a ".." component.
std::optional<std::filesystem::path> caseInsensitiveProjectURL(const BasicRuntime& runtime, std::string_view pathText);
std::optional<std::filesystem::path> caseInsensitiveProjectURL(const std::filesystem::path& workingDirectory,
                                                               std::string_view pathText);

// The text itself, or nothing when it is empty.
inline std::optional<std::string> basicNonEmpty(std::string text)
{
    if (text.empty()) return std::nullopt;
    return text;
}
