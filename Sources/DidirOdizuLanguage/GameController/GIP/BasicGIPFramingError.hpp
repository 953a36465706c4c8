/*
 * Declares the exception the stream decoder throws, created only through the three named
 * factories.
 */
#pragma once
// Malformed or oversized input to the GIP stream decoder.
#include <cstdint>
#include <stdexcept>
#include <string>

class BasicGIPFramingError : public std::runtime_error {
public:
    enum class Kind { bufferExceeded, frameTooLarge, invalidFragment };

    static BasicGIPFramingError bufferExceeded(std::int64_t limit);
    static BasicGIPFramingError frameTooLarge(std::int64_t length);
    static BasicGIPFramingError invalidFragment(const std::string& text);

    Kind kind() const noexcept { return kind_; }
    // The limit for bufferExceeded, the declared frame length for frameTooLarge, and 0 for
    // invalidFragment.
    std::int64_t number() const noexcept { return number_; }
    const std::string& text() const noexcept { return text_; }

    // Equality compares kind, number and text only, not the what() message.
    friend bool operator==(const BasicGIPFramingError& a, const BasicGIPFramingError& b)
    {
        return a.kind_ == b.kind_ && a.number_ == b.number_ && a.text_ == b.text_;
    }

private:
    BasicGIPFramingError(Kind kind, const std::string& description, std::int64_t number, std::string text);
    Kind kind_;
    std::int64_t number_ = 0;
    std::string text_;
};
