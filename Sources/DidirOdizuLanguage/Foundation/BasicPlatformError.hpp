#pragma once
// A failure of the operating system, with its error number and a full-sentence description.
#include <stdexcept>
#include <string>

class BasicPlatformError : public std::runtime_error {
public:
    // `what` names the failed action ("Could not create the folder '/x'"); the system's
    // description of `code` is appended: "Could not create the folder '/x': Permission denied."
    BasicPlatformError(const std::string& what, int code);
    // For failures the system does not report with an error number; `message` is used as it is.
    explicit BasicPlatformError(const std::string& message);

    // The errno value, or 0.
    int code() const { return code_; }

private:
    int code_ = 0;
};
