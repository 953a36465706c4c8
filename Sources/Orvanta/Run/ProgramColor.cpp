/*
 * Turns a program's colour text into a QColor. The text first passes through
 * BasicColor::normalized; then six or eight hexadecimal digits are read, with alpha last in the
 * eight-digit form.
 */
#include "Run/ProgramColor.hpp"

#include "Core/BasicColor.hpp"

#include <string>

namespace ProgramColor {

std::optional<QColor> parse(std::string_view text)
{
    const std::string normalized = BasicColor::normalized(text);
    std::string_view digits = normalized;
    while (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == '#') digits.remove_suffix(1);
    // Any other length, including an empty text, gives no colour.
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        int nibble;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        else
            return std::nullopt;
        // Each digit shifts in four bits, so eight digits fill exactly the 32 bits of value.
        value = (value << 4) | static_cast<std::uint32_t>(nibble);
    }
    // Example: "#FF8000" gives value 0xFF8000, which is red 255, green 128, blue 0, alpha 255.
    if (digits.size() == 6) return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, 255);
    // Eight digits read as red, green, blue and alpha. Example: "#FF000080" is red at alpha 128.
    return QColor((value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

QColor parse(std::string_view text, const QColor& fallback) { return parse(text).value_or(fallback); }

} // namespace ProgramColor
