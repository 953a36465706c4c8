#pragma once
// Errors of reading and finding .sblib source-library packages; what() is the description.
#include <stdexcept>
#include <string>

class BasicSourceLibraryError : public std::runtime_error {
public:
    enum class Kind { invalidManifest, unsafeEntry, missingSource, sourceTooLarge };

    static BasicSourceLibraryError invalidManifest(const std::string& message);
    static BasicSourceLibraryError unsafeEntry();
    static BasicSourceLibraryError missingSource();
    static BasicSourceLibraryError sourceTooLarge();

    Kind kind() const noexcept { return kind_; }
    // The message of invalidManifest (empty for the other kinds).
    const std::string& message() const noexcept { return message_; }

private:
    BasicSourceLibraryError(Kind kind, const std::string& description, std::string message);
    Kind kind_;
    std::string message_;
};
