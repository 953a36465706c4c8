#pragma once
// The bookmark of a user-chosen file or folder on this system: a small JSON record of the item's
// resolved absolute path and its device and inode numbers. Holding one is what grants a library
// later access to that item (the broker only acts on items it holds a bookmark for). Resolving
// answers the path again; the data is stale when a different item now stands at that path.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace ORVFileBookmarkData {

// The bookmark of an existing item; throws BasicPlatformError.
std::vector<std::uint8_t> create(const std::filesystem::path& item);

struct Resolved {
    std::filesystem::path location;
    bool isStale = false;
};

// The item the bookmark names; an item that no longer exists, or data that is not a bookmark,
// throws BasicPlatformError.
Resolved resolve(const std::vector<std::uint8_t>& data);

} // namespace ORVFileBookmarkData
