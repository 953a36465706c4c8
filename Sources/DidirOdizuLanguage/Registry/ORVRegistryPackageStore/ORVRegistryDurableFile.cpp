/*
 * Makes crash-safe writes with POSIX calls. Bytes go to a staging file in the target's own folder,
 * are fsynced, and are renamed over the target. The folder is then fsynced so that the rename
 * itself reaches disk. Where O_TMPFILE exists, an unnamed file is tried first and linked to the
 * staging name; if that fails, a hidden file created with O_EXCL is used instead. Descriptor
 * closes every handle on every exit, including throws. Folder creation walks down from a root with
 * lstat so that no link is ever followed.
 */
#include "Registry/ORVRegistryPackageStore/ORVRegistryDurableFile.hpp"

#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUUID.hpp"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Owns a raw descriptor and closes it on scope exit. A negative fd from a failed open is left
// alone.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
};

std::string writeFailure(const fs::path& path) { return "Could not write the file " + BasicFileWriting::quoted(path); }

void writeSynced(int fd, std::string_view bytes, const fs::path& path)
{
    BasicFileWriting::writeAll(fd, bytes, path);
    // The sync happens before any rename, so the name never points at bytes that are still only in
    // cache.
    if (::fsync(fd) != 0) throw BasicPlatformError(writeFailure(path), errno);
}

} // namespace

void ORVRegistryDurableFile::syncFolder(const fs::path& folder)
{
    Descriptor directory{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (directory.fd < 0)
        throw BasicPlatformError("Could not open the folder " + BasicFileWriting::quoted(folder), errno);
    // EINVAL is tolerated because some file systems cannot fsync a directory. Any other error
    // throws.
    if (::fsync(directory.fd) != 0 && errno != EINVAL)
        throw BasicPlatformError("Could not sync the folder " + BasicFileWriting::quoted(folder), errno);
}

void ORVRegistryDurableFile::moveReplacing(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) throw BasicPlatformError(writeFailure(to), errno);
    // Renaming alone changes only the directory entry, and syncing the parent makes that entry
    // durable.
    syncFolder(to.parent_path());
}

void ORVRegistryDurableFile::replace(const fs::path& path, std::string_view bytes)
{
    const fs::path folder = path.parent_path();
    // A hidden name with a random part, such as ".installed-packages.json.<random>.tmp", in the
    // same folder. Concurrent writers then never share a path, and rename stays within one file
    // system.
    const fs::path staging = folder / ("." + path.filename().string() + "." + BasicUUID::randomText() + ".tmp");
#ifdef O_TMPFILE
    {
        // The bytes have no name until they are complete, so a kill leaves nothing behind.
        Descriptor unnamed{::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644)};
        if (unnamed.fd >= 0) {
            writeSynced(unnamed.fd, bytes, path);
            const std::string procPath = "/proc/self/fd/" + std::to_string(unnamed.fd);
            // Gives the unnamed file a name through its /proc entry. If linking fails, control
            // falls to the named-file path below, and the unnamed file disappears when closed.
            if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, staging.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                if (::rename(staging.c_str(), path.c_str()) != 0) {
                    // errno is saved first because unlink may overwrite it.
                    const int error = errno;
                    ::unlink(staging.c_str());
                    throw BasicPlatformError(writeFailure(path), error);
                }
                syncFolder(folder);
                return;
            }
        }
    }
#endif
    // O_EXCL and O_NOFOLLOW refuse any existing file or link already at the staging name.
    Descriptor file{::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (file.fd < 0) throw BasicPlatformError(writeFailure(path), errno);
    try {
        writeSynced(file.fd, bytes, path);
        if (::rename(staging.c_str(), path.c_str()) != 0) throw BasicPlatformError(writeFailure(path), errno);
    } catch (...) {
        ::unlink(staging.c_str());
        throw;
    }
    syncFolder(folder);
}

void ORVRegistryDurableFile::createFolderWithoutLinks(const fs::path& trustedRoot, const fs::path& folder)
{
    std::error_code error;
    // The root itself may be created or reached through links. Only the parts below it are
    // checked.
    fs::create_directories(trustedRoot, error);
    if (error)
        throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(trustedRoot), error.value());
    fs::path current = trustedRoot;
    // Walks the parts of folder relative to the root. A folder outside the root produces ".."
    // parts, which are rejected.
    for (const auto& part : folder.lexically_relative(trustedRoot)) {
        if (part == "." || part.empty()) continue;
        if (part == "..")
            throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(folder), EINVAL);
        current /= part;
        struct stat status { };
        if (::lstat(current.c_str(), &status) != 0) {
            // Creates a missing part. EEXIST means another creator got there first, which is
            // harmless because the second lstat checks what now exists.
            if (errno != ENOENT || (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST))
                throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(current), errno);
            if (::lstat(current.c_str(), &status) != 0)
                throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(current), errno);
        }
        // lstat does not follow links, so a link part is caught here instead of being traversed.
        if (S_ISLNK(status.st_mode))
            throw BasicPlatformError("The folder " + BasicFileWriting::quoted(current) + " is a symbolic link.");
        if (!S_ISDIR(status.st_mode))
            throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(current), ENOTDIR);
    }
}
