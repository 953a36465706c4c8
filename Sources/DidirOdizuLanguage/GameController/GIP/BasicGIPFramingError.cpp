/*
 * Builds the framing errors, each with a readable message for what() and the raw number or text
 * kept for comparison.
 */
#include "GameController/GIP/BasicGIPFramingError.hpp"

BasicGIPFramingError::BasicGIPFramingError(Kind kind, const std::string& description, std::int64_t number,
                                           std::string text)
    : std::runtime_error(description), kind_(kind), number_(number), text_(std::move(text))
{
}

BasicGIPFramingError BasicGIPFramingError::bufferExceeded(std::int64_t limit)
{
    return {Kind::bufferExceeded, "GIP stream buffer exceeded " + std::to_string(limit) + " bytes.", limit, {}};
}

BasicGIPFramingError BasicGIPFramingError::frameTooLarge(std::int64_t length)
{
    return {Kind::frameTooLarge, "GIP frame declares implausible length " + std::to_string(length) + ".", length, {}};
}

BasicGIPFramingError BasicGIPFramingError::invalidFragment(const std::string& text)
{
    // The detail text appears both in the message and in text(); number stays 0.
    return {Kind::invalidFragment, "Invalid fragmented GIP message: " + text, 0, text};
}
