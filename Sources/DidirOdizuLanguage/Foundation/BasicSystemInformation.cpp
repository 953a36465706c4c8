/*
 * Asks the operating system for host, kernel, memory and uptime facts, returning empty text or 0
 * when a call fails.
 */
#include "Foundation/BasicSystemInformation.hpp"

#include <ctime>

#include <sys/utsname.h>
#include <unistd.h>

namespace BasicSystemInformation {

std::string hostName()
{
    char buffer[256] = {};
    // Passing one byte less than the zero-filled buffer keeps a terminating NUL even if the name
    // is truncated. uname's node name is the fallback.
    if (gethostname(buffer, sizeof buffer - 1) == 0) {
        return std::string(buffer);
    }
    utsname names{};
    if (uname(&names) == 0) {
        return std::string(names.nodename);
    }
    return std::string();
}

std::string operatingSystemVersion()
{
    utsname names{};
    if (uname(&names) == 0) {
        return std::string(names.release);
    }
    return std::string();
}

double physicalMemoryBytes()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    // Multiplying as doubles keeps a large page count times page size from overflowing long.
    return static_cast<double>(pages) * static_cast<double>(pageSize);
}

double uptimeSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace BasicSystemInformation
