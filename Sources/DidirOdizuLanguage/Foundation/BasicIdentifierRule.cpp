/*
 * Checks text byte by byte: an ASCII letter or underscore first, then letters, digits, underscores
 * and, when allowed, dots.
 */
#include "Foundation/BasicIdentifierRule.hpp"

namespace BasicIdentifierRule {

bool isIdentifier(std::string_view text, bool allowDots)
{
    const auto startsWord = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (text.empty() || !startsWord(text[0])) return false;
    for (char c : text.substr(1))
        if (!(startsWord(c) || (c >= '0' && c <= '9') || (allowDots && c == '.'))) return false;
    return true;
}

} // namespace BasicIdentifierRule
