#pragma once
// The error the extension providers throw; its what() is the text the user sees.
#include <stdexcept>
#include <string>

class NativeExtensionError : public std::runtime_error {
public:
    enum class Kind { invalidArguments, operation };

    // A missing or unusable argument.
    static NativeExtensionError invalidArguments(const std::string& message)
    {
        return NativeExtensionError(Kind::invalidArguments, message);
    }
    // An operation that failed, or a failure a program raises itself.
    static NativeExtensionError operation(const std::string& message)
    {
        return NativeExtensionError(Kind::operation, message);
    }

    Kind kind() const noexcept { return kind_; }

private:
    NativeExtensionError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) { }
    Kind kind_;
};
