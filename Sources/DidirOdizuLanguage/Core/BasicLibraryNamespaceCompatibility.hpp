#pragma once
// Community-extension namespace names and the canonical namespaces that serve them.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace BasicLibraryNamespaceCompatibility {

// Alias -> canonical namespace, e.g. LDMath -> Math.
const std::vector<std::pair<std::string, std::string>>& aliases();

// The canonical namespace of an alias, matched exactly and then ignoring case; else nothing.
std::optional<std::string> canonicalNamespace(std::string_view name);

// Case-insensitive equality without locale (full lower-casing for non-ASCII texts).
bool equalIgnoringCase(std::string_view a, std::string_view b);

} // namespace BasicLibraryNamespaceCompatibility
