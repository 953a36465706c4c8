#pragma once
// Helpers shared by the built-in extension providers: the path resolver and the value sorter
// (the argument readers are in Core/BasicArgumentReaders.hpp).
#include "Core/BasicRuntimeValue.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// A path a program gives, resolved against `base`: leading "~" is the home folder,
// backslashes count as slashes, a drive prefix such as "C:/" is dropped, "/..." is absolute.
// The result is lexically normalised; it is not confined to `base`.
std::filesystem::path projectURL(const std::string& path, const std::filesystem::path& base);

// The values of `values`, stably sorted (numerically where `numeric` and both texts are
// numbers, otherwise in the standard localized text order) under the keys "1", "2", ...
BasicRuntimeValue::Array sortedArray(const BasicRuntimeValue::Array& values, bool numeric);

// Lower-cased form of a member or property name.
std::string lowercasedMember(const std::string& member);

// Truncates toward zero; saturates out-of-range values, NaN gives 0.
long long truncatedInteger(double value);
