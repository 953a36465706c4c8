#pragma once
// Conversions shared by the built-in property setters.
#include "Core/BasicValue.hpp"

#include <cmath>

namespace BasicPropertyValues {

// The number form of a value, or `fallback` when it has none.
inline double numberOr(const BasicValue& value, double fallback) { return value.numberValue().value_or(fallback); }

// Clamps to lower…upper with the minimum and maximum that ignore a NaN operand, upper bound
// first: a NaN becomes `upper`.
inline double clamped(double value, double lower, double upper) { return std::fmax(lower, std::fmin(value, upper)); }

} // namespace BasicPropertyValues
