#pragma once
// ZIP archives of the shelf, read and written in process with libzip: the listing an installer
// checks before unpacking, the unpacking itself, and the archive a publish uploads. A failure of
// the archive itself (unreadable, damaged, not a ZIP, a write that fails) is an
// ORVRegistryShelfError::archiveToolFailed carrying libzip's or the system's text.
#include "Archives/OrvantaZipArchive.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ORVRegistryShelfArchive {

using Entry = OrvantaZipArchive::Entry;

// The entries in archive order.
std::vector<Entry> listEntries(const std::filesystem::path& archive);

// False when the name, with backslashes read as slashes, starts with "/", contains ":/", or has
// a part "." or ".." (empty parts are ignored).
bool isSafeEntryName(std::string_view name);

// Unpacks every entry below `destination`, an existing folder. Nothing outside it is written and
// no link is made: an unsafe name fails with unsafeArchivePath (carrying the name), a link entry
// with symbolicLinkNotAllowed, and more than `maximumBytes` bytes unpacked in all with
// expandedArchiveTooLarge. Files are created exclusively, so an entry never replaces another.
void extract(const std::filesystem::path& archive, const std::filesystem::path& destination,
             std::uint64_t maximumBytes);

// Writes a new archive at `archive` holding `folder` itself as its one top-level folder, with
// everything below it (hidden items included, links stored as links, never followed).
void createKeepingParent(const std::filesystem::path& folder, const std::filesystem::path& archive);

} // namespace ORVRegistryShelfArchive
