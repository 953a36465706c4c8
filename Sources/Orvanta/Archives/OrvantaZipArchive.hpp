#pragma once
// ZIP archives read and written in process with libzip: the one reader and writer behind shared
// projects and registry packages. Callers turn an OrvantaZipArchive::Failure into their own
// error; its kind says what went wrong and `detail` carries libzip's or the system's text.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace OrvantaZipArchive {

struct Failure : std::runtime_error {
    enum class Kind {
        unreadable, // not a ZIP file, or its directory is damaged
        damagedEntry, // an entry's data cannot be read
        unsafeName, // an entry would land outside the destination
        symbolicLink, // an entry is a link, which is never made
        tooLarge, // more bytes than allowed were unpacked
        writeFailed, // a file, folder or the archive itself could not be written
    };
    Failure(Kind failureKind, const std::string& detail, std::string name = {})
        : std::runtime_error(detail), kind(failureKind), entryName(std::move(name))
    {
    }
    Kind kind;
    std::string entryName; // for unsafeName
};

struct Entry {
    std::string name; // the bytes stored in the archive, not re-encoded
    std::uint64_t size = 0; // declared uncompressed size
    bool isFolder = false; // the name ends in "/"
    bool isSymbolicLink = false; // the entry's Unix mode marks a link
};

// The entries in archive order.
std::vector<Entry> listEntries(const std::filesystem::path& archive);

// Unpacks every entry below `destination`, an existing folder, in archive order. Nothing outside
// it is written and no link is made: folders are made only where no other item stands, files are
// created exclusively (an entry never replaces another) without following links, and unpacking
// stops once more than `maximumBytes` bytes of file contents were written.
void extract(const std::filesystem::path& archive, const std::filesystem::path& destination, std::uint64_t maximumBytes,
             bool (*isSafeName)(std::string_view));

enum class Links { leftOut, storedAsLinks };

// Writes a new archive at `archive` holding `folder` itself as its one top-level folder and
// everything below it in name order, hidden items included, each with its Unix mode. Links are
// never followed; devices, pipes and sockets are skipped.
void pack(const std::filesystem::path& folder, const std::filesystem::path& archive, Links links);

} // namespace OrvantaZipArchive
