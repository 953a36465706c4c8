/*
 * Adapts OrvantaZipArchive to shared projects: its Failure exceptions become
 * BasicProjectArchiveError cases through one mapping, extraction passes this file's own name check
 * so an unsafe entry stops unpacking, and packing leaves symbolic links out.
 */
#include "Sharing/BasicProjectZip.hpp"

#include "Archives/OrvantaZipArchive.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Sharing/BasicProjectArchiveError.hpp"

namespace fs = std::filesystem;
using Case = BasicProjectArchiveError::Case;
using Failure = OrvantaZipArchive::Failure;

namespace {

// Unreadable archives, unsafe names and link entries all become invalidArchive, exceeding the size
// limit becomes archiveTooLarge, and every other failure kind becomes archiveToolFailed.
[[noreturn]] void rethrow(const Failure& failure)
{
    switch (failure.kind) {
    case Failure::Kind::unreadable:
    case Failure::Kind::unsafeName:
    case Failure::Kind::symbolicLink: throw BasicProjectArchiveError(Case::invalidArchive);
    case Failure::Kind::tooLarge: throw BasicProjectArchiveError(Case::archiveTooLarge);
    default: throw BasicProjectArchiveError(Case::archiveToolFailed);
    }
}

// Adapts the string_view callback to isSafeEntryName's const std::string& parameter.
bool isSafeName(std::string_view name) { return BasicProjectZip::isSafeEntryName(std::string(name)); }

} // namespace

void BasicProjectZip::pack(const fs::path& folder, const fs::path& zipFile)
{
    try {
        OrvantaZipArchive::pack(folder, zipFile, OrvantaZipArchive::Links::leftOut);
    } catch (const Failure&) {
        // Packing maps every failure to archiveToolFailed, whatever its kind.
        throw BasicProjectArchiveError(Case::archiveToolFailed);
    }
}

std::vector<std::string> BasicProjectZip::entryNames(const fs::path& zipFile)
{
    std::vector<std::string> names;
    try {
        for (auto& entry : OrvantaZipArchive::listEntries(zipFile)) {
            // One name that is not valid UTF-8 rejects the whole listing, not just that entry.
            if (!BasicUnicode::isValidUTF8(entry.name)) throw BasicProjectArchiveError(Case::invalidArchive);
            names.push_back(std::move(entry.name));
        }
    } catch (const Failure& failure) {
        rethrow(failure);
    }
    return names;
}

bool BasicProjectZip::isSafeEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    // Using <= lets the loop also check the part after the last slash, even when it is empty:
    // "src/../x" fails at "..", while "a//b" and "a/" pass because empty parts are allowed.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (part == ".." || part == ".") return false;
        start = end + 1;
    }
    return true;
}

void BasicProjectZip::extract(const fs::path& zipFile, const fs::path& destination, std::uint64_t maximumBytes)
{
    try {
        OrvantaZipArchive::extract(zipFile, destination, maximumBytes, isSafeName);
    } catch (const Failure& failure) {
        rethrow(failure);
    }
}
