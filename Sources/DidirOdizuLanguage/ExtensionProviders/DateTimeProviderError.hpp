#pragma once
// The error the LDDateTime provider throws; its what() is the text the user sees.
#include <stdexcept>
#include <string>

class DateTimeProviderError : public std::runtime_error {
public:
    static DateTimeProviderError invalidDate(const std::string& text)
    {
        return DateTimeProviderError("DateTime could not parse date: " + text);
    }
    static DateTimeProviderError invalidArgument(const std::string& message) { return DateTimeProviderError(message); }

private:
    explicit DateTimeProviderError(const std::string& message) : std::runtime_error(message) { }
};
