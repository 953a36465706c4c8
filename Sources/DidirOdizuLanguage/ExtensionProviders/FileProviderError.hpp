#pragma once
// The error the LDFile provider throws for unusable paths and arguments; what() is the message.
#include <stdexcept>
#include <string>

class FileProviderError : public std::runtime_error {
public:
    static FileProviderError path(const std::string& message) { return FileProviderError(message); }
    static FileProviderError operation(const std::string& message) { return FileProviderError(message); }

private:
    explicit FileProviderError(const std::string& message) : std::runtime_error(message) { }
};
