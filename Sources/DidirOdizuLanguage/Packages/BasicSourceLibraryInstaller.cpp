// BasicSourceLibraryLoader::install: stage a copy, move the installed one aside, swap.
#include "Packages/BasicSourceLibraryLoader.hpp"

#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicModuleLoader.hpp"
#include "Packages/BasicSourceLibraryError.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// Renames in one step; a failure becomes a BasicPlatformError that carries both paths and the
// system error code.
void moveItem(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (error) throw BasicPlatformError("Could not move " + from.string() + " to " + to.string(), error.value());
}

// Errors are discarded, so cleanup after a failure, or after a successful swap, never throws over
// the exception being handled.
void removeQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// Uses symlink_status, so a link at the path counts as present even when its target is gone. A
// status error reads as absent.
bool existsWithoutFollowing(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

// source() validates the package before anything is written, so an invalid package throws with the
// library folder untouched. The order matters: the copy is staged and its manifest rewritten
// first, then the installed copy is moved aside, and only then is the staged copy moved into
// place.
fs::path BasicSourceLibraryLoader::install(const fs::path& packageFolder, const fs::path& libraryDirectory, bool enable)
{
    const fs::path package = BasicModuleLoader::standardizedPath(packageFolder);
    if (BasicUnicode::lowercased(package.extension().string()) != ".sblib")
        throw BasicSourceLibraryError::invalidManifest("only .sblib package folders can be installed");
    BasicSourceLibraryManifest manifest = source(package).manifest;

    BasicFileOperations::createFolder(libraryDirectory);
    const std::string component = package.filename().string();
    if (component.empty() || component == "." || component == "..")
        throw BasicSourceLibraryError::invalidManifest("package folder name is invalid");
    const fs::path library = BasicModuleLoader::standardizedPath(libraryDirectory);
    const fs::path destination = BasicModuleLoader::standardizedPath(library / component);
    // Refuses a folder name that, once standardized, would land under a different parent than the
    // library folder.
    if (BasicModuleLoader::standardizedPath(destination.parent_path()) != library)
        throw BasicSourceLibraryError::invalidManifest(
            "package destination must remain inside the source-library directory");

    // Both temporary folders sit inside the library folder under random names, so the swap is done
    // by renames within that one folder.
    const fs::path staging = library / (".sblib-install-" + BasicUUID::randomText());
    const fs::path backup = library / (".sblib-backup-" + BasicUUID::randomText());
    bool hadPrevious = false;
    try {
        BasicFileOperations::copyItem(package, staging);
        // Only the staged copy's manifest.json is rewritten; the source package's own manifest
        // stays as it was.
        manifest.enabled = enable;
        BasicFileOperations::writeAtomically(staging / "manifest.json", manifest.encode());
        // hadPrevious becomes true only after staging succeeds, so a failed copy never tries to
        // restore a backup.
        hadPrevious = existsWithoutFollowing(destination);
        if (hadPrevious) moveItem(destination, backup);
        moveItem(staging, destination);
    } catch (...) {
        removeQuietly(staging);
        // The backup is restored only when the destination is now empty, which is the case when
        // moving the staged copy into place failed.
        if (hadPrevious && !existsWithoutFollowing(destination)) {
            std::error_code ignored;
            fs::rename(backup, destination, ignored);
        }
        throw;
    }
    if (hadPrevious) removeQuietly(backup);
    return destination;
}
