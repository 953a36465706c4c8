/*
 * Converts a JSON number to int64: unsigned values above INT64_MAX are rejected, signed integers
 * pass through unchanged, and floats count only when whole and within range.
 */
#include "Foundation/BasicJSONInteger.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

std::optional<std::int64_t> basicJSONInteger(const nlohmann::json& value) noexcept
{
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(unsignedValue);
    }
    // Comes after the unsigned check because nlohmann also reports unsigned numbers as integers.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // [-2^63, 2^63): every double in it converts exactly.
        if (std::trunc(number) == number && number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}
