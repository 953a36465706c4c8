#pragma once
// The ZIP files of shared projects, written and read in process. Failures of the archive itself
// throw BasicProjectArchiveError.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace BasicProjectZip {

// Writes `folder` and everything below it into a new ZIP file at `zipFile`; every entry name
// begins with the folder's own name and "/", in name order. Symbolic links are left out. archiveToolFailed
// when the archive cannot be written.
void pack(const std::filesystem::path& folder, const std::filesystem::path& zipFile);

// The entry names, in the archive's order. invalidArchive when the file is no readable ZIP or
// a name is not UTF-8.
std::vector<std::string> entryNames(const std::filesystem::path& zipFile);

// Whether an entry name may be unpacked: relative, no backslash, no "." or ".." part.
bool isSafeEntryName(const std::string& name);

// Unpacks every entry below `destination` (which must exist). An unsafe name or a symbolic link
// entry is invalidArchive; more than `maximumBytes` of unpacked file contents is
// archiveTooLarge (unpacking stops there); a damaged entry or a file that cannot be created is
// archiveToolFailed.
void extract(const std::filesystem::path& zipFile, const std::filesystem::path& destination,
             std::uint64_t maximumBytes);

} // namespace BasicProjectZip
