/*
 * Guards and performs the copies, moves, renames and deletes that the file providers share. Each
 * change that replaces or removes something first asks `basicProtectedLocationReason` and throws
 * that reason. Moves try a single `rename`; across file systems they copy and then delete the
 * source. Every failure is thrown as `BasicPlatformError`.
 */
#include "ExtensionProviders/FileProviderOperations.hpp"

#include "Foundation/BasicFileLocations.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

namespace fs = std::filesystem;
using BasicFileWriting::quoted;

namespace {

// `symlink_status` does not follow links, so a dangling link counts as present. Errors count as
// absent.
bool itemExists(const fs::path& path)
{
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

} // namespace

namespace FileProviderOperations {

void requireReplaceable(const fs::path& workingDirectory, const fs::path& path)
{
    if (const auto reason = basicProtectedLocationReason(workingDirectory, path)) throw BasicPlatformError(*reason);
}

void transfer(const fs::path& workingDirectory, const fs::path& source, const fs::path& destination, bool move)
{
    const std::string action = move ? "move " : "copy ";
    // A missing source fails with ENOENT before anything is touched.
    if (!itemExists(source)) throw BasicPlatformError("Could not " + action + quoted(source), ENOENT);
    // Equal resolved paths are refused. Otherwise a move would delete the destination, which is
    // the source itself, before renaming.
    if (basicResolvedParentPath(source) == basicResolvedParentPath(destination))
        throw BasicPlatformError("Could not " + action + quoted(source) +
                                 ": the source and the destination are the same.");
    // A copy leaves the source alone, so only the destination is checked.
    if (!move) {
        requireReplaceable(workingDirectory, destination);
        BasicFileOperations::copyItem(source, destination);
        return;
    }
    requireReplaceable(workingDirectory, source);
    requireReplaceable(workingDirectory, destination);
    // A move into the source's own subtree is refused, since a folder cannot be moved inside
    // itself.
    if (basicIsSameOrAncestor(basicResolvedParentPath(source), basicResolvedParentPath(destination)))
        throw BasicPlatformError("Could not move " + quoted(source) + " into itself.");
    BasicFileOperations::createParentFolders(destination);
    // An existing destination is removed first, so the rename is not refused because a non-empty
    // folder is already in place.
    if (itemExists(destination)) BasicFileOperations::removeItem(destination);
    if (::rename(source.c_str(), destination.c_str()) == 0) return;
    // Only EXDEV, a rename across file systems, falls through to copy-and-delete; every other
    // error throws.
    if (errno != EXDEV)
        throw BasicPlatformError("Could not move " + quoted(source) + " to " + quoted(destination), errno);
    // Another file system: copy, then remove the original.
    BasicFileOperations::copyItem(source, destination);
    BasicFileOperations::removeItem(source);
}

void renameWithoutReplacing(const fs::path& source, const fs::path& destination)
{
    // With `RENAME_NOREPLACE`, the kernel fails with EEXIST when the destination exists, and the
    // check and the rename happen as one step.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0)
        throw BasicPlatformError("Could not rename " + quoted(source) + " to " + quoted(destination), errno);
}

void remove(const fs::path& workingDirectory, const fs::path& path)
{
    // Nothing is removed when the path is protected.
    requireReplaceable(workingDirectory, path);
    BasicFileOperations::removeItem(path);
}

} // namespace FileProviderOperations
