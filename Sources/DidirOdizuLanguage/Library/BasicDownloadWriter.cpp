#include "Library/BasicDownloadWriter.hpp"
#include "Foundation/BasicFileWriting.hpp"

#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUUID.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

using BasicFileWriting::quoted;
using BasicFileWriting::writeAll;

} // namespace

void BasicDownloadWriter::writeReplacing(const std::filesystem::path& path, std::string_view bytes)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw BasicPlatformError("Could not create the folder " + quoted(folder), error.value());

    const std::filesystem::path staging = folder / ("." + BasicUUID::randomText() + ".download");
    const int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) throw BasicPlatformError("Could not create a file in the folder " + quoted(folder), errno);
    try {
        writeAll(fd, bytes, path);
        if (::fsync(fd) != 0) throw BasicPlatformError("Could not write the file " + quoted(path), errno);
    } catch (...) {
        ::close(fd);
        ::unlink(staging.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(staging.c_str());
        throw BasicPlatformError("Could not write the file " + quoted(path), code);
    }
    if (std::rename(staging.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(staging.c_str());
        throw BasicPlatformError("Could not save the file " + quoted(path), code);
    }
}
