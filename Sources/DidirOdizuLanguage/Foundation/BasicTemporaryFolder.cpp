/*
 * Creates per-user private folders and writes new files into them without replacing existing ones.
 * privateFolder chooses the location and ensurePrivateFolder creates or checks it; subfolder
 * repeats that check one named level below. writeNewFile writes a hidden staging file beside the
 * target, then moves it to the final name only if that name is still free. On any failure the
 * staging file is removed.
 */
#include "Foundation/BasicTemporaryFolder.hpp"

#include "Foundation/BasicFileDescriptor.hpp"
#include "Foundation/BasicFileWriting.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUUID.hpp"

namespace {

using BasicFileWriting::quoted;

using FileDescriptor = BasicFileDescriptor;

void writeAll(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& path)
{
    BasicFileWriting::writeAll(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
}

// Moves `from` to `to` unless `to` exists.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // RENAME_NOREPLACE makes the move fail with EEXIST when `to` exists. The result is 0 or the
    // errno value to report.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL and ENOSYS mean the flag is not supported, so the link fallback is tried. Other
    // errors, EEXIST included, are returned as they are.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the no-replace rename: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

} // namespace

std::filesystem::path BasicTemporaryFolder::privateFolderPath(const char* xdgRuntimeDir, uid_t uid)
{
    // XDG_RUNTIME_DIR is used only when it is absolute, a directory and owned by uid. Otherwise
    // the folder is /tmp/orvanta-<uid>, for example /tmp/orvanta-1000 for uid 1000.
    if (xdgRuntimeDir != nullptr && xdgRuntimeDir[0] == '/') {
        struct stat info { };
        if (::stat(xdgRuntimeDir, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid) {
            return std::filesystem::path(xdgRuntimeDir) / "orvanta";
        }
    }
    return std::filesystem::path("/tmp") / ("orvanta-" + std::to_string(uid));
}

void BasicTemporaryFolder::ensurePrivateFolder(const std::filesystem::path& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw BasicPlatformError("Could not create the folder " + quoted(folder), errno);
    }
    // O_NOFOLLOW and O_DIRECTORY make a symbolic link or plain file at this path fail to open with
    // ELOOP or ENOTDIR. The checks below run on the opened descriptor itself.
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (directory.get() < 0) {
        if (errno == ELOOP || errno == ENOTDIR) {
            throw BasicPlatformError("The temporary folder " + quoted(folder) + " is not a folder.");
        }
        throw BasicPlatformError("Could not open the folder " + quoted(folder), errno);
    }
    struct stat info { };
    if (::fstat(directory.get(), &info) != 0) {
        throw BasicPlatformError("Could not inspect the folder " + quoted(folder), errno);
    }
    if (info.st_uid != ::geteuid()) {
        throw BasicPlatformError("The temporary folder " + quoted(folder) + " belongs to another user.");
    }
    // Any group or other permission bit triggers the change: for mode 0755, 0755 & 0077 = 0055, so
    // the folder is set to 0700.
    if ((info.st_mode & 0077) != 0 && ::fchmod(directory.get(), 0700) != 0) {
        throw BasicPlatformError("Could not make the folder " + quoted(folder) + " private", errno);
    }
}

std::filesystem::path BasicTemporaryFolder::privateFolder()
{
    std::filesystem::path folder = privateFolderPath(std::getenv("XDG_RUNTIME_DIR"), ::geteuid());
    ensurePrivateFolder(folder);
    return folder;
}

std::filesystem::path BasicTemporaryFolder::subfolder(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        throw BasicPlatformError("The temporary folder name '" + std::string(name) + "' is not a plain folder name.");
    }
    std::filesystem::path folder = privateFolder() / std::string(name);
    ensurePrivateFolder(folder);
    return folder;
}

void BasicTemporaryFolder::writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    const std::filesystem::path staging =
        path.parent_path() / ("." + path.filename().string() + "." + BasicUUID::randomText() + ".tmp");
    // O_EXCL with a random name guarantees a newly created file with mode 0600, never an existing
    // one.
    FileDescriptor file(::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        throw BasicPlatformError("Could not create a file in the folder " + quoted(path.parent_path()), errno);
    }
    try {
        writeAll(file.get(), bytes, path);
        // close is checked because a write error may only be reported when the file is closed.
        if (file.close() != 0) throw BasicPlatformError("Could not write the file " + quoted(path), errno);
        if (int error = renameWithoutReplacing(staging, path); error != 0) {
            throw BasicPlatformError("Could not save the file " + quoted(path), error);
        }
    } catch (...) {
        ::unlink(staging.c_str());
        throw;
    }
}
