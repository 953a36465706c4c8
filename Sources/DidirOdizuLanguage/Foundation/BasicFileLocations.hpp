#pragma once
// Small path helpers of the File members: standardized locations and the folders that File
// members never delete or overwrite.
#include <filesystem>
#include <optional>
#include <string>

// The path with redundant separators and "." and ".." components removed, without a trailing
// separator (except for "/").
std::filesystem::path basicStandardizedPath(const std::filesystem::path& path);

// The folder that relative paths start from: the working directory made absolute, or the
// process's current directory when it is empty.
std::filesystem::path basicBaseFolder(const std::filesystem::path& workingDirectory);

// The location with the symbolic links of its parent folders resolved; the last component is
// kept as it is, so a link is judged as the link itself (removing it leaves its target alone).
std::filesystem::path basicResolvedParentPath(const std::filesystem::path& path);

// True when `folder` is `inner` itself or one of its parent folders (component by component).
bool basicIsSameOrAncestor(const std::filesystem::path& folder, const std::filesystem::path& inner);

// Why `path` must not be deleted or overwritten (it is the program's folder, a folder that
// contains it, the home folder or the root folder), as a full sentence; nothing when it may be.
std::optional<std::string> basicProtectedLocationReason(const std::filesystem::path& workingDirectory,
                                                        const std::filesystem::path& path);
