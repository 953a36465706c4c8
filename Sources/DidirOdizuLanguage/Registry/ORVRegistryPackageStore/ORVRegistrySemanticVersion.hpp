#pragma once
// Semantic version texts: the grammar, the ordering, and the test of a version against a
// dependency requirement ("exact:", "from:", "range:").
#include <string>
#include <string_view>
#include <vector>

namespace ORVRegistrySemanticVersion {

// MAJOR.MINOR.PATCH without leading zeros, optional "-pre.release" and "+build" parts of
// [0-9A-Za-z-] identifiers. No blanks and no line break anywhere.
bool isValid(std::string_view version);

// -1, 0 or 1. A text that breaks the grammar makes both compare as NFC code point text.
int compare(std::string_view a, std::string_view b);

} // namespace ORVRegistrySemanticVersion

namespace ORVRegistryRequirement {

// The requirement cut at its first ":" with empty pieces left out (one or two pieces).
std::vector<std::string_view> split(std::string_view requirement);

// Whether an installed version meets "exact:", "from:" or "range:"; every other kind is false.
bool satisfies(std::string_view version, std::string_view requirement);

} // namespace ORVRegistryRequirement
