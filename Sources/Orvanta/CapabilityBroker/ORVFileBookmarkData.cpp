/*
 * Records a chosen item as JSON holding its symlink-free absolute path and the device and inode
 * numbers from stat, so the path can be looked up again later. create resolves the path first, so
 * the stored path and the stat numbers describe the same final item. resolve runs stat on the
 * stored path again and marks the result stale when either number differs.
 */
#include "CapabilityBroker/ORVFileBookmarkData.hpp"

#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace ORVFileBookmarkData {
namespace {
struct stat statusOf(const std::filesystem::path& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0) {
        // Both create and resolve report a missing or unreachable item through this error, with
        // errno attached.
        throw BasicPlatformError("Could not resolve the bookmark of " + BasicFileWriting::quoted(path), errno);
    }
    return status;
}
} // namespace

std::vector<std::uint8_t> create(const std::filesystem::path& item)
{
    // With a null buffer, realpath allocates the result, which must be released with free; that
    // happens right after it is copied into a path.
    char* resolved = ::realpath(item.c_str(), nullptr);
    if (!resolved) {
        throw BasicPlatformError("Could not create a bookmark of " + BasicFileWriting::quoted(item), errno);
    }
    const std::filesystem::path path(resolved);
    std::free(resolved);
    const struct stat status = statusOf(path);
    const nlohmann::json record = {{"path", path.string()},
                                   {"device", static_cast<std::uint64_t>(status.st_dev)},
                                   {"inode", static_cast<std::uint64_t>(status.st_ino)}};
    const std::string text = record.dump();
    return {text.begin(), text.end()};
}

Resolved resolve(const std::vector<std::uint8_t>& data)
{
    // With exceptions turned off, unparsable bytes give a discarded value. That value fails the
    // is_object test below and throws the same error as a record with a missing or mistyped field.
    const nlohmann::json record = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (!record.is_object() || !record.contains("path") || !record["path"].is_string() || !record.contains("device") ||
        !record["device"].is_number_unsigned() || !record.contains("inode") || !record["inode"].is_number_unsigned()) {
        throw BasicPlatformError("The bookmark data could not be resolved.");
    }
    const std::filesystem::path path(record["path"].get<std::string>());
    const struct stat status = statusOf(path);
    // Equal device and inode numbers mean the same item still stands at the path; any difference
    // makes the bookmark stale.
    const bool sameItem =
        status.st_dev == record["device"].get<std::uint64_t>() && status.st_ino == record["inode"].get<std::uint64_t>();
    return {path, !sameItem};
}

} // namespace ORVFileBookmarkData
