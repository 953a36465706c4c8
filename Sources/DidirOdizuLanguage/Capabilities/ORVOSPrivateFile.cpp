/*
 * Keeps the broker's private files on disk through three free functions. createFolder walks up
 * from the folder to the nearest path that exists, then creates each missing level from the
 * outside in. read refuses anything that is not a plain regular file and turns every read error
 * into an empty result. write removes a symbolic link standing at the path before writing
 * atomically.
 */
#include "ORVOSPrivateFile.hpp"

#include <cerrno>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"

namespace ORVOSPrivateFile {

void createFolder(const std::filesystem::path& folder)
{
    // Collected innermost first; for /a/b/c where only /a exists, this becomes [/a/b/c, /a/b].
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path part = folder.lexically_normal(); !part.empty(); part = part.parent_path()) {
        std::error_code error;
        // A status error, such as no permission to look, also counts as "not there", so the walk
        // keeps climbing.
        if (std::filesystem::exists(std::filesystem::status(part, error))) break;
        missing.push_back(part);
        // The root is its own parent, so the walk stops there instead of looping; a relative path
        // ends when its parent becomes empty.
        if (part == part.parent_path()) break;
    }
    // Going in reverse creates /a/b before /a/b/c, because mkdir makes only one level at a time.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is tolerated so that a folder created by someone else in the meantime does not
        // count as a failure.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(*it), errno);
        ::chmod(it->c_str(), 0700); // the umask may have taken bits away; never adds any
    }
    std::error_code error;
    // Catches the case where an existing non-folder, such as a file, stands at the path, since the
    // walk above stopped at it without checking its type.
    if (!std::filesystem::is_directory(folder, error))
        throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(folder), ENOTDIR);
}

std::optional<std::string> read(const std::filesystem::path& path, std::uintmax_t limit)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a regular file is rejected, and so is
    // an absent path.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) return std::nullopt;
    try {
        std::string bytes = BasicBoundedFileReader::read(path, limit);
        // A second size check, for when the bounded reader hands back more bytes than the limit.
        if (bytes.size() > limit) return std::nullopt;
        return bytes;
    } catch (const BasicPlatformError&) {
        return std::nullopt;
    }
}

void write(const std::filesystem::path& path, std::string_view bytes)
{
    std::error_code error;
    // Removing the link first makes the write below replace the link itself instead of writing
    // through it; a failed removal is ignored.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) std::filesystem::remove(path, error);
    BasicFileWriting::writeAtomically(path, bytes);
    ::chmod(path.c_str(), 0600);
}

} // namespace ORVOSPrivateFile
