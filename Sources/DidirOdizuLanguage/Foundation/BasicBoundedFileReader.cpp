/*
 * Reads a file into memory but stops after at most limit + 1 bytes, so an oversized or endless
 * file is noticed without loading it whole. read does the I/O on a raw descriptor and returns what
 * it got. readAll turns an over-long result into an error whose text states the limit.
 */
#include "Foundation/BasicBoundedFileReader.hpp"

#include "Foundation/BasicFileDescriptor.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string failedRead(const std::filesystem::path& path) { return "Could not read the file '" + path.string() + "'"; }

std::string sizeText(std::uintmax_t limit)
{
    // Whole mebibytes read as MB: 256 MiB gives "256 MB", and 1000 gives "1000 bytes".
    if (limit >= 1024 * 1024 && limit % (1024 * 1024) == 0) return std::to_string(limit / (1024 * 1024)) + " MB";
    return std::to_string(limit) + " bytes";
}

} // namespace

std::string BasicBoundedFileReader::read(const std::filesystem::path& path, std::uintmax_t limit)
{
    const BasicFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file) throw BasicPlatformError(failedRead(path), errno);

    struct stat status { };
    // A directory is reported as EISDIR before any read; if fstat fails, status stays zeroed and
    // no space is reserved.
    if (::fstat(file.get(), &status) == 0 && S_ISDIR(status.st_mode))
        throw BasicPlatformError(failedRead(path), EISDIR);

    std::string bytes;
    // A regular file's size is known: one allocation instead of doubling.
    if (S_ISREG(status.st_mode) && status.st_size > 0)
        bytes.reserve(
            static_cast<std::size_t>(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(status.st_size), limit) + 1));
    char buffer[65536];
    while (bytes.size() <= limit) {
        // Never asks for more than the bytes left before limit + 1: with limit 10, a 100-byte file
        // yields 11 bytes and the loop ends.
        const std::size_t wanted = std::min<std::uintmax_t>(sizeof buffer, limit + 1 - bytes.size());
        const ssize_t count = ::read(file.get(), buffer, wanted);
        if (count < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) continue;
            throw BasicPlatformError(failedRead(path), errno);
        }
        if (count == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

std::string BasicBoundedFileReader::readAll(const std::filesystem::path& path, std::uintmax_t limit)
{
    std::string bytes = read(path, limit);
    if (bytes.size() > limit)
        throw BasicPlatformError(failedRead(path) + ": it is larger than " + sizeText(limit) + ".");
    return bytes;
}
