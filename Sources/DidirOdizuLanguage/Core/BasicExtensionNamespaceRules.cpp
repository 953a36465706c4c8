/*
 * Trims via BasicUnicode and returns the result as an owned string.
 */
#include "Core/BasicExtensionNamespaceRules.hpp"

#include "Foundation/BasicUnicode.hpp"

namespace BasicExtensionNamespaceRules {

std::string trimmed(std::string_view text) { return std::string(BasicUnicode::trimmed(text)); }

} // namespace BasicExtensionNamespaceRules
