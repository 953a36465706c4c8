/*
 * Reads item facts through stat or lstat, reads regular files within a byte limit, and lists
 * folders. readRegularFile uses facts to reject non-regular or oversized files before reading,
 * then checks the bytes again. list collects one name more than it keeps, sorts, trims, and then
 * calls facts on each kept child without following links.
 */
#include "CapabilityBroker/ORVCapabilityFileAccess.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace ORVCapabilityFileAccess {
namespace {
using Error = ORVBrokerError;

Facts factsOf(const struct stat& status)
{
    Facts result;
    result.isDirectory = S_ISDIR(status.st_mode);
    result.isRegularFile = S_ISREG(status.st_mode);
    result.isSymbolicLink = S_ISLNK(status.st_mode);
    if (result.isRegularFile) {
        // Size is left empty for directories and other kinds, even though stat reports a number
        // for them.
        result.size = static_cast<std::int64_t>(status.st_size);
    }
    // Modification time in seconds since the Unix epoch with its nanoseconds, shifted by
    // referenceDateOffset into the time point's own epoch.
    const double seconds = static_cast<double>(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec / 1e9;
    result.modifiedAt = ORVOSTimePoint{seconds - ORVOSTimePoint::referenceDateOffset};
    return result;
}
} // namespace

Facts facts(const std::filesystem::path& path, bool followLink)
{
    struct stat status { };
    // lstat describes a symbolic link itself, while stat describes its target.
    const int outcome = followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (outcome != 0) {
        throw BasicPlatformError("Could not read the attributes of " + BasicFileWriting::quoted(path), errno);
    }
    return factsOf(status);
}

std::string kind(const Facts& facts)
{
    if (facts.isDirectory) return "directory";
    if (facts.isRegularFile) return "file";
    return "other";
}

std::string readRegularFile(const std::filesystem::path& path, std::size_t limit, Error::Case notRegular)
{
    const Facts before = facts(path);
    if (!before.isRegularFile) {
        throw Error(notRegular);
    }
    // Early refusal by the recorded size, before any byte is read.
    if (before.size && static_cast<std::uint64_t>(*before.size) > limit) {
        throw Error(Error::Case::payloadTooLarge);
    }
    // The file may have grown since its size was read.
    std::string bytes = BasicBoundedFileReader::read(path, limit);
    // Second check, on the bytes actually read.
    if (bytes.size() > limit) {
        throw Error(Error::Case::payloadTooLarge);
    }
    return bytes;
}

Listing list(const std::filesystem::path& folder, bool skipSymbolicLinks)
{
    DIR* stream = ::opendir(folder.c_str());
    if (!stream) {
        throw Error(Error::Case::directoryUnavailable);
    }
    std::vector<std::string> names;
    // The loop stops once 201 names are held, one more than is kept, so that truncation can be
    // detected.
    while (names.size() <= maximumListedItems) {
        const dirent* entry = ::readdir(stream);
        if (!entry) break;
        const std::string name = entry->d_name;
        // Skips every name starting with a dot, which also drops "." and "..".
        if (name.empty() || name.front() == '.') continue;
        if (skipSymbolicLinks) {
            struct stat status { };
            // A child whose lstat fails is still listed.
            if (::lstat((folder / name).c_str(), &status) == 0 && S_ISLNK(status.st_mode)) continue;
        }
        names.push_back(name);
    }
    ::closedir(stream);

    Listing listing;
    // Names are sorted before trimming. For example, 250 children give 201 collected names,
    // sorted, cut to 200, with wasTruncated true.
    listing.wasTruncated = names.size() > maximumListedItems;
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return BasicUnicode::standardCompare(a, b) < 0; });
    names.resize(std::min(names.size(), maximumListedItems));
    for (const std::string& name : names) {
        // Facts are read without following links, so a link is reported as "other". A child that
        // vanished since readdir throws BasicPlatformError here.
        const Facts item = facts(folder / name, false);
        listing.items.push_back({name, kind(item), item.size, item.modifiedAt});
    }
    return listing;
}

} // namespace ORVCapabilityFileAccess
