/*
 * Makes and deletes the shelf's private work folders: create makes sure the parent exists, then
 * makes one new folder named by the prefix plus a random UUID text, and remove deletes a folder
 * tree without reporting anything.
 */
#include "Shelf/ORVRegistryShelfWorkFolder.hpp"

#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUUID.hpp"

#include <cerrno>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace ORVRegistryShelfWorkFolder {

std::filesystem::path create(const std::filesystem::path& parent, std::string_view prefix)
{
    BasicFileOperations::createFolder(parent);
    const auto folder = parent / (std::string(prefix) + BasicUUID::randomText());
    // mkdir is used instead of createFolder so that an existing name fails rather than being
    // reused, and the folder gets mode 0700, which the process umask can narrow further.
    if (::mkdir(folder.c_str(), 0700) != 0) {
        throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(folder), errno);
    }
    return folder;
}

void remove(const std::filesystem::path& folder) noexcept
{
    std::error_code ignored;
    // The error_code overload keeps remove_all from throwing, as the noexcept promise requires; a
    // folder that is already gone just removes nothing.
    std::filesystem::remove_all(folder, ignored);
}

} // namespace ORVRegistryShelfWorkFolder
