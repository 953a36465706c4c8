#pragma once
// The System provider's own failure: a complete message, reported to the program unchanged.
#include <stdexcept>
#include <string>

class SystemOSSDKProviderError : public std::runtime_error {
public:
    static SystemOSSDKProviderError invalidArgument(const std::string& message)
    {
        return SystemOSSDKProviderError(message);
    }

private:
    explicit SystemOSSDKProviderError(const std::string& message) : std::runtime_error(message) { }
};
