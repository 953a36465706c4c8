#pragma once
// The argument readers of library calls and their messages. Built-in members read the
// interpreter's values through BasicBuiltinCall (Core/BasicBuiltinArguments.hpp) and fail with
// the run's runtime error; providers read their BasicRuntimeValue arguments with the readers
// below and fail with their own error type.
#include "Core/BasicRuntimeValue.hpp"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

class BasicValue;

namespace BasicArgumentMessages {
// "<name> is missing argument <n>.", n counted from 1.
std::string missingArgument(std::string_view name, std::size_t index);
// "<name> expects <count> numeric arguments." (built-ins)
std::string expectsNumericArguments(std::string_view name, std::size_t count);
// "<name> requires a number; received '<text form>'." (built-ins and operators)
std::string requiresNumber(std::string_view name, const BasicValue& value);
// "<name> expects a numeric argument at position <n>." (providers)
std::string expectsNumericArgumentAt(std::string_view name, std::size_t index);
} // namespace BasicArgumentMessages

// The truth of a text: "true", "yes", "1" or "on" after trimming white space and line breaks,
// in any case.
bool basicTextIsTrue(std::string_view text);
// The truth of a provider value: numbers when not zero, booleans themselves, texts by
// basicTextIsTrue, arrays and null false.
bool basicTruthValue(const BasicRuntimeValue& value);

// How a provider words and raises a failed read.
struct BasicArgumentForm {
    // Written before the member in messages: "DateTime." gives "DateTime.Add is missing argument 2.".
    std::string_view prefix;
    // The provider's error carrying the message.
    std::exception_ptr (*error)(const std::string& message);

    // NativeExtensionError::invalidArguments, the member alone: the form of most providers.
    static const BasicArgumentForm provider;
};

// The text form of argument `index` (zero-based); fails with the missing-argument message.
std::string argString(const std::vector<BasicRuntimeValue>& arguments, std::size_t index, std::string_view member,
                      const BasicArgumentForm& form = BasicArgumentForm::provider);

// The finite number of argument `index`; fails with the numeric-argument message when it is
// missing, has no number form or is not finite.
double argNumber(const std::vector<BasicRuntimeValue>& arguments, std::size_t index, std::string_view member,
                 const BasicArgumentForm& form = BasicArgumentForm::provider);

// argNumber truncated toward zero, saturating.
long long argInteger(const std::vector<BasicRuntimeValue>& arguments, std::size_t index, std::string_view member,
                     const BasicArgumentForm& form = BasicArgumentForm::provider);

// The array of argument `index`; nullptr when there is none or it is not an array.
const BasicRuntimeValue::Array* optionalArray(const std::vector<BasicRuntimeValue>& arguments, std::size_t index);

// The text form of argument `index`, or "" when there is none.
std::string optionalString(const std::vector<BasicRuntimeValue>& arguments, std::size_t index);
