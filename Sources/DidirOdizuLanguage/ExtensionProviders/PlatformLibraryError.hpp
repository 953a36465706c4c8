#pragma once
// The error of the network and platform providers; what() is the message the user sees.
#include <stdexcept>
#include <string>

class PlatformLibraryError : public std::runtime_error {
public:
    static PlatformLibraryError request(const std::string& message) { return PlatformLibraryError(message); }

private:
    explicit PlatformLibraryError(const std::string& message) : std::runtime_error(message) { }
};
