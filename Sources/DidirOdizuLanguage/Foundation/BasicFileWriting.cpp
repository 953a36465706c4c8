/*
 * Provides descriptor-level writing for the file members: a write loop that retries interruptions,
 * a textual inside-folder test, and an atomic replace. The replace follows links to the real file,
 * writes a hidden staging file beside it and syncs it, renames it over the target, and then syncs
 * the folder.
 */
#include "Foundation/BasicFileWriting.hpp"

#include "Foundation/BasicFileDescriptor.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUUID.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a write to `path` lands in: links followed (relative targets from the link's folder).
std::filesystem::path writeDestination(const std::filesystem::path& path)
{
    std::filesystem::path destination = path;
    // At most 40 links are followed, the usual system limit; a longer chain or a loop throws
    // ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(destination, error))) return destination;
        const std::filesystem::path target = std::filesystem::read_symlink(destination, error);
        // A link that cannot be read is treated as the destination itself.
        if (error) return destination;
        // A relative target is joined to the link's folder: link /d/l pointing to x/f gives
        // /d/x/f.
        destination = target.is_absolute() ? target : destination.parent_path() / target;
    }
    throw BasicPlatformError("Could not write the file " + BasicFileWriting::quoted(path), ELOOP);
}

} // namespace

std::string BasicFileWriting::quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

void BasicFileWriting::writeAll(int fd, std::string_view bytes, const std::filesystem::path& path)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A short write advances done and the loop writes the rest; EINTR retries the same range.
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw BasicPlatformError("Could not write the file " + quoted(path), errno);
        }
        done += static_cast<std::size_t>(written);
    }
}

bool BasicFileWriting::isInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const std::string& pathText = path.native();
    std::string prefix = folder.native();
    if (pathText == prefix) return true;
    // The trailing separator keeps "/ab" from counting as inside "/a", while "/a/b" does.
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    return pathText.size() > prefix.size() && pathText.compare(0, prefix.size(), prefix) == 0;
}

void BasicFileWriting::writeAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    const std::filesystem::path destination = writeDestination(path);
    const std::filesystem::path folder =
        destination.has_parent_path() ? destination.parent_path() : std::filesystem::path(".");
    std::string stagingName = ".";
    stagingName += destination.filename().native();
    stagingName += '.';
    stagingName += BasicUUID::randomText();
    stagingName += ".tmp";
    const std::filesystem::path staging = folder / stagingName;
    const auto failed = [&](int code) { return BasicPlatformError("Could not write the file " + quoted(path), code); };

    // O_EXCL with a random name always makes a fresh file, and O_NOFOLLOW refuses a link planted
    // at the staging name; the 0666 mode is reduced by the umask.
    BasicFileDescriptor file(::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file) throw failed(errno);
    try {
        struct stat existing { };
        // Only an existing regular file passes its permission bits on; a new file keeps the
        // umask-based mode.
        if (::stat(destination.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
            ::fchmod(file.get(), existing.st_mode & 07777);
        writeAll(file.get(), bytes, path);
        if (::fsync(file.get()) != 0) throw failed(errno);
        // close is checked because a filesystem may report a write error only then; the descriptor
        // is released either way, so the destructor does nothing more.
        if (file.close() != 0) throw failed(errno);
        if (::rename(staging.c_str(), destination.c_str()) != 0) throw failed(errno);
    } catch (...) {
        ::unlink(staging.c_str());
        // The staging file has just been unlinked, so a failed write leaves no hidden file behind,
        // and the original error is rethrown.
        throw;
    }
    // The rename is durable once the folder is; a folder that cannot be flushed loses nothing.
    if (const BasicFileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); directory)
        ::fsync(directory.get());
}
