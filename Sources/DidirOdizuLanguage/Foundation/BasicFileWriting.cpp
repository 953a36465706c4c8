#include "Foundation/BasicFileWriting.hpp"

#include "Foundation/BasicPlatformError.hpp"

#include <cerrno>
#include <unistd.h>

std::string BasicFileWriting::quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

void BasicFileWriting::writeAll(int fd, std::string_view bytes, const std::filesystem::path& path)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw BasicPlatformError("Could not write the file " + quoted(path), errno);
        }
        done += static_cast<std::size_t>(written);
    }
}

bool BasicFileWriting::isInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const std::string& pathText = path.native();
    std::string prefix = folder.native();
    if (pathText == prefix)
        return true;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    return pathText.size() > prefix.size() && pathText.compare(0, prefix.size(), prefix) == 0;
}
