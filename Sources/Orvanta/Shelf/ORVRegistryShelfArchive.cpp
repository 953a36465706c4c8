/*
 * Wraps OrvantaZipArchive for the shelf and converts its Failure exceptions into
 * ORVRegistryShelfError values, so callers see a single error type; extraction uses this file's
 * name check, and packing stores links as links.
 */
#include "Shelf/ORVRegistryShelfArchive.hpp"

#include "Shelf/ORVRegistryShelfError.hpp"

#include <algorithm>

namespace fs = std::filesystem;

namespace ORVRegistryShelfArchive {

namespace {

using Failure = OrvantaZipArchive::Failure;

// Only unsafeName passes on the offending entry name, and only the fallback case keeps the
// Failure's own text.
[[noreturn]] void rethrow(const Failure& failure)
{
    switch (failure.kind) {
    case Failure::Kind::unsafeName: throw ORVRegistryShelfError::unsafeArchivePath(failure.entryName);
    case Failure::Kind::symbolicLink:
        throw ORVRegistryShelfError::make(ORVRegistryShelfError::Case::symbolicLinkNotAllowed);
    case Failure::Kind::tooLarge:
        throw ORVRegistryShelfError::make(ORVRegistryShelfError::Case::expandedArchiveTooLarge);
    default: throw ORVRegistryShelfError::archiveToolFailed(failure.what());
    }
}

} // namespace

std::vector<Entry> listEntries(const fs::path& archive)
{
    try {
        return OrvantaZipArchive::listEntries(archive);
    } catch (const Failure& failure) {
        rethrow(failure);
    }
}

bool isSafeEntryName(std::string_view name)
{
    // Backslashes become slashes in a copy, so "..\x" fails like "../x", and "C:\x" is caught by
    // the ":/" test.
    std::string replaced(name);
    std::replace(replaced.begin(), replaced.end(), '\\', '/');
    if (replaced.starts_with('/') || replaced.find(":/") != std::string::npos) return false;
    std::size_t start = 0;
    // Empty parts pass, so "a//b" is accepted while "a/./b" is not; an empty name yields one empty
    // part and is accepted, unlike in BasicProjectZip's check.
    while (start <= replaced.size()) {
        std::size_t end = replaced.find('/', start);
        if (end == std::string::npos) end = replaced.size();
        const std::string_view part(replaced.data() + start, end - start);
        if (part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

void extract(const fs::path& archive, const fs::path& destination, std::uint64_t maximumBytes)
{
    try {
        OrvantaZipArchive::extract(archive, destination, maximumBytes, isSafeEntryName);
    } catch (const Failure& failure) {
        rethrow(failure);
    }
}

void createKeepingParent(const fs::path& folder, const fs::path& archive)
{
    try {
        OrvantaZipArchive::pack(folder, archive, OrvantaZipArchive::Links::storedAsLinks);
    } catch (const Failure& failure) {
        rethrow(failure);
    }
}

} // namespace ORVRegistryShelfArchive
