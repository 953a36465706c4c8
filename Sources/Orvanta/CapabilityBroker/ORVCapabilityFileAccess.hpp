#pragma once
// File work shared by the file capabilities: the facts read about one item, a read bounded
// before and after it starts, and the listing of a folder's immediate, non-hidden children.
#include "Capabilities/ORVOSFileRecords.hpp"
#include "CapabilityBroker/ORVBrokerError.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ORVCapabilityFileAccess {

inline constexpr std::size_t maximumListedItems = 200;

struct Facts {
    bool isDirectory = false;
    bool isRegularFile = false;
    bool isSymbolicLink = false;
    std::optional<std::int64_t> size; // regular files only
    std::optional<ORVOSTimePoint> modifiedAt;
};

// The item's facts, following a symbolic link when `followLink`; throws BasicPlatformError.
Facts facts(const std::filesystem::path& path, bool followLink = true);

// "directory", "file" or "other".
std::string kind(const Facts& facts);

// The whole regular file at `path`, at most `limit` bytes: a file that is not regular throws
// `notRegular`, one over the limit (by its size or by the bytes read) throws payloadTooLarge.
std::string readRegularFile(const std::filesystem::path& path, std::size_t limit, ORVBrokerError::Case notRegular);

struct Listing {
    std::vector<ORVOSCapabilityDirectoryItem> items;
    bool wasTruncated = false;
};

// The first 200 by name of the first 201 immediate, non-hidden children that the folder yields.
// Symbolic links are listed as "other", or left out entirely when `skipSymbolicLinks`. A folder
// that cannot be opened throws directoryUnavailable.
Listing list(const std::filesystem::path& folder, bool skipSymbolicLinks);

} // namespace ORVCapabilityFileAccess
