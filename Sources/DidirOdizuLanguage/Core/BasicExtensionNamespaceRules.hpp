#pragma once
// Small text rules shared by the provider registry and the executable extension manifest
// (the identifier rule is Foundation/BasicIdentifierRule.hpp).
#include <string>
#include <string_view>

namespace BasicExtensionNamespaceRules {

// Removes Unicode white space and line breaks at both ends.
std::string trimmed(std::string_view text);

} // namespace BasicExtensionNamespaceRules
