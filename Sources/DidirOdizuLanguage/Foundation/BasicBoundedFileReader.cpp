#include "Foundation/BasicBoundedFileReader.hpp"

#include "Foundation/BasicPlatformError.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string BasicBoundedFileReader::read(const std::filesystem::path& path, std::uintmax_t limit)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) throw BasicPlatformError("Could not read the file '" + path.string() + "'", errno);
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};

    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode))
        throw BasicPlatformError("Could not read the file '" + path.string() + "'", EISDIR);

    std::string bytes;
    char buffer[65536];
    while (bytes.size() <= limit) {
        const std::size_t wanted = std::min<std::uintmax_t>(sizeof buffer, limit + 1 - bytes.size());
        const ssize_t count = ::read(descriptor, buffer, wanted);
        if (count < 0) {
            if (errno == EINTR) continue;
            throw BasicPlatformError("Could not read the file '" + path.string() + "'", errno);
        }
        if (count == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}
