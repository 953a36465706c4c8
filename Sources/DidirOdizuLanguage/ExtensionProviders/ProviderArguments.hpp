#pragma once
// The argument readers of the extension providers. A reader that finds no usable argument
// throws the error and text of its provider's message form.
#include "Core/BasicRuntimeValue.hpp"

#include <cstddef>
#include <string>
#include <vector>

// How a provider words a missing or non-numeric argument.
enum class ArgumentMessages {
    // NativeExtensionError "<member> is missing argument <n>." /
    // "<member> expects a numeric argument at position <n>."
    Generic,
    // DateTimeProviderError, the same texts with "DateTime." before the member.
    DateTime,
    // BasicExtensionError, the same texts with "GameControls." before the member.
    GameControls,
};

// The text form of argument `index` (zero-based); throws when there is none.
std::string argString(const std::vector<BasicRuntimeValue>& arguments, std::size_t index, const std::string& member,
                      ArgumentMessages form = ArgumentMessages::Generic);

// The finite number of argument `index`; throws when it is missing or not one.
double argNumber(const std::vector<BasicRuntimeValue>& arguments, std::size_t index, const std::string& member,
                 ArgumentMessages form = ArgumentMessages::Generic);

// argNumber truncated toward zero, saturating.
long long argInteger(const std::vector<BasicRuntimeValue>& arguments, std::size_t index, const std::string& member,
                     ArgumentMessages form = ArgumentMessages::Generic);

// The array of argument `index`; nullptr when there is none or it is not an array.
const BasicRuntimeValue::Array* optionalArray(const std::vector<BasicRuntimeValue>& arguments, std::size_t index);

// The text form of argument `index`, or "" when there is none.
std::string optionalString(const std::vector<BasicRuntimeValue>& arguments, std::size_t index);
