#pragma once
// Whole-text pattern tests of native package fields (ICU regular expressions, no options; the
// end anchor also matches before one line break that ends the text).
#include <string_view>

namespace BasicSwiftLibraryPatterns {

bool isIdentifier(std::string_view text);
bool isQualifiedTypeName(std::string_view text);
bool isSemanticVersion(std::string_view text);
bool isCapabilityIdentifier(std::string_view text);
bool isDependencyName(std::string_view text);
bool isDependencyRequirement(std::string_view text);

} // namespace BasicSwiftLibraryPatterns
