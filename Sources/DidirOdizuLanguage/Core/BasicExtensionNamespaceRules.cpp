#include "Core/BasicExtensionNamespaceRules.hpp"

#include "Foundation/BasicUnicode.hpp"

namespace BasicExtensionNamespaceRules {

bool isIdentifier(std::string_view text, bool allowDots)
{
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (text.empty() || !isLetter(text[0])) return false;
    for (char c : text.substr(1))
        if (!(isLetter(c) || (c >= '0' && c <= '9') || (allowDots && c == '.'))) return false;
    return true;
}

std::string trimmed(std::string_view text) { return std::string(BasicUnicode::trimmed(text)); }

} // namespace BasicExtensionNamespaceRules
