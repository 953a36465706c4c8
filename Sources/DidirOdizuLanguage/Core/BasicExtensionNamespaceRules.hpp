#pragma once
// Small text rules shared by the provider registry and the executable extension manifest.
#include <string>
#include <string_view>

namespace BasicExtensionNamespaceRules {

// Matches ^[A-Za-z_][A-Za-z0-9_]*$, or with `allowDots` ^[A-Za-z_][A-Za-z0-9_.]*$.
bool isIdentifier(std::string_view text, bool allowDots = false);

// Removes Unicode white space and line breaks at both ends.
std::string trimmed(std::string_view text);

} // namespace BasicExtensionNamespaceRules
