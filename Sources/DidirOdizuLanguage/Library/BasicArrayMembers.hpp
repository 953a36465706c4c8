#pragma once
// The Array members as pure functions over the call's evaluated arguments. Wrong kinds or
// counts give the neutral result (false, 0, an empty array, null or the empty text).
#include "Core/BasicValue.hpp"

#include <span>
#include <string>

namespace BasicArrayMembers {

inline constexpr const char* setValueMessage =
    "Array.SetValue is not available as a method yet; use array[index] = value.";

bool isArray(std::span<const BasicValue> arguments);
bool containsValue(std::span<const BasicValue> arguments);
bool containsIndex(std::span<const BasicValue> arguments);
double itemCount(std::span<const BasicValue> arguments);
// Every key mapped to its own text.
BasicValue allIndices(std::span<const BasicValue> arguments);
// GetValue and GetValueAtIndex: the element, or null.
BasicValue value(std::span<const BasicValue> arguments);
// The smallest key in code-point order whose element's text equals the value's text.
std::string indexOfValue(std::span<const BasicValue> arguments);

} // namespace BasicArrayMembers
