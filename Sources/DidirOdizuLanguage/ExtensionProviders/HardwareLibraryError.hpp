#pragma once
// The error of the serial and keyboard providers; what() is the message the user sees.
#include <stdexcept>
#include <string>

class HardwareLibraryError : public std::runtime_error {
public:
    static HardwareLibraryError permission(const std::string& message) { return HardwareLibraryError(message); }

private:
    explicit HardwareLibraryError(const std::string& message) : std::runtime_error(message) { }
};
