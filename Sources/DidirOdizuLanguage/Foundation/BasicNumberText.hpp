#pragma once
// Numbers as the language writes and reads them, and the integer keys of arrays.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace BasicNumberText {

// The text of a number: "nan", "inf", "-inf"; whole numbers in [-2^63, 2^63) as plain
// integers (negative zero gives "0"); everything else in its shortest round-trip digits,
// as a plain decimal fraction from 0.0001 up, otherwise in exponent form ("1e-05", "1e+20").
std::string format(double value);
void append(std::string& out, double value);

// Appends the decimal digits of a 64-bit integer.
void appendInteger(std::string& out, std::int64_t value);

// The number a whole text spells in the POSIX locale, or nothing. Leading white space,
// trailing characters, decimal commas and group separators make a text non-numeric;
// decimal, hexadecimal ("0x1A", "0x1.8p3") and the words inf, infinity and nan are accepted.
std::optional<double> parse(std::string_view text);

// The 64-bit integer whose formatted text is exactly `text` ("0", "42", "-7"; not "+1",
// "01", "-0" or "1.0"), or nothing. A whole-number index and its text reach the same key.
std::optional<std::int64_t> canonicalInteger(std::string_view text);

// The 64-bit integer when `text` is an optional sign followed by one or more ASCII digits
// that fit in 64 signed bits ("+1", "007" and "-0" included), or nothing.
std::optional<std::int64_t> integerKeyValue(std::string_view text);

// The integer key of a number: whole and inside [-2^63, 2^63), else nothing.
inline std::optional<std::int64_t> wholeNumberKey(double value)
{
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return std::nullopt; // NaN, infinities and out-of-range values
    const auto integer = static_cast<std::int64_t>(value);
    if (static_cast<double>(integer) != value) return std::nullopt;
    return integer;
}

// Conversions of doubles to integers that never are undefined behaviour: the value is
// truncated toward zero, out-of-range values saturate and NaN gives 0.
std::int64_t saturatingInt64(double value);
std::int32_t saturatingInt32(double value);

} // namespace BasicNumberText
