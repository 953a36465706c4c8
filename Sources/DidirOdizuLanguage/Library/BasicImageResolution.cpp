/*
 * Maps an image name to a local file in three steps. A name recorded in the run's imagePaths
 * returns its stored file, a web address is fetched and written into the cache folder, and
 * anything else goes to resolvedFileURL. A cached file is named by a digest of the full address
 * plus the address's file name, or by a random name when the address gives none.
 */
#include "Library/BasicImageResolution.hpp"

#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicTemporaryFolder.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Library/BasicDownloadWriter.hpp"
#include "Library/BasicFilePaths.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicWebFetch.hpp"

#include <cstdint>
#include <cstdio>

namespace {

// 64-bit FNV-1a of the address, so that two addresses ending in the same name keep apart.
std::string addressDigest(std::string_view address)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : address) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    char text[17];
    // The hash is written as sixteen zero-padded hex digits; for example, a hash of 255 gives
    // "00000000000000ff".
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string cacheFileName(std::string_view address, const BasicWebURL& url)
{
    const std::string name = BasicWebFetch::fileNameFromURL(url);
    // With no file name, a random UUID keeps each download apart, so downloads of such an address
    // each get a new file.
    if (name.empty()) return "image-" + BasicUUID::randomText() + ".img";
    return addressDigest(address) + "-" + name;
}

} // namespace

std::filesystem::path basicImageCacheFolder() { return BasicTemporaryFolder::subfolder("Orvanta-ImageCache"); }

std::filesystem::path resolvedImageURL(BasicRuntime& runtime, std::string_view name)
{
    const auto loaded = BasicLibraryState::of(runtime).imagePaths.find(std::string(name));
    if (loaded != BasicLibraryState::of(runtime).imagePaths.end()) return loaded->second;
    const std::optional<BasicWebURL> url = BasicWebFetch::parseURL(name);
    if (!url || !url->isWebAddress()) return resolvedFileURL(runtime, name);
    // The fetched bytes are written over any earlier file of the same name, so the cached copy
    // always holds the latest download.
    const std::string bytes = fetchData(runtime, name);
    const std::filesystem::path file = basicImageCacheFolder() / cacheFileName(name, *url);
    BasicDownloadWriter::writeReplacing(file, bytes);
    return file;
}
