#pragma once
// Whole numbers read from JSON: one rule for every manifest, record and wire value.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

// The whole number `value` holds, also when written as a whole floating-point number (1.0);
// nothing when it is not a number, has a fraction or does not fit in 64 bits.
std::optional<std::int64_t> basicJSONInteger(const nlohmann::json& value) noexcept;
