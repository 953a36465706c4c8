#include "Foundation/BasicPlatformError.hpp"

#include <cstring>

namespace {

std::string describe(const std::string& what, int code)
{
    char buffer[256];
    // The GNU strerror_r returns the text (which may or may not be in buffer).
    const char* description = strerror_r(code, buffer, sizeof buffer);
    return what + ": " + description + ".";
}

} // namespace

BasicPlatformError::BasicPlatformError(const std::string& what, int code)
    : std::runtime_error(describe(what, code)), code_(code)
{
}

BasicPlatformError::BasicPlatformError(const std::string& message) : std::runtime_error(message) { }
