#pragma once
// The capability "files.bookmarks": a library keeps lasting access to one file or folder the user
// picked once, under an identifier, and later reads, writes or lists through it (paths relative to
// a bookmarked folder, confined to it) until it revokes the bookmark. Each library's bookmarks
// live in their own settings entry, found by its namespace in lower case. Called by the capability
// router on its own queue; only the "select" panel runs on the GUI thread.
#include "Capabilities/ORVOSWire.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ORVFileBookmarks {
inline constexpr const char* capability = "files.bookmarks";

// What the store keeps of one bookmark; it never travels to the library.
struct Record {
    ORVOSBytes bookmarkData;
    std::string name;
    std::string kind; // "directory" or "file"
    bool operator==(const Record&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("bookmarkData", &Record::bookmarkData), ORVOSWire::field("name", &Record::name),
                   ORVOSWire::field("kind", &Record::kind)};
};
using Store = std::map<std::string, Record>;

// The settings key of a namespace's store.
std::string storeKey(const std::string& nameSpace);
Store loadBookmarks(const std::string& nameSpace);
void saveBookmarks(const Store& store, const std::string& nameSpace);

bool validIdentifier(const std::string& identifier);
bool validBookmarkRelativePath(const std::optional<std::string>& relativePath);

// The item a request names below the resolved bookmark; throws invalidPayload when the path does
// not fit the record or leads outside it once symbolic links are resolved.
std::filesystem::path bookmarkTarget(const std::filesystem::path& root, const Record& record,
                                     const std::optional<std::string>& relativePath);

// The consent sentence; decodes and checks the payload first.
std::string consentDetail(const std::string& operation, const std::vector<std::uint8_t>& payload);

// Performs the operation after consent and answers the encoded reply.
std::vector<std::uint8_t> perform(const std::string& operation, const std::vector<std::uint8_t>& payload,
                                  const std::string& nameSpace);
} // namespace ORVFileBookmarks
