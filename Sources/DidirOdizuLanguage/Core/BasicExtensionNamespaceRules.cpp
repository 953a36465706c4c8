#include "Core/BasicExtensionNamespaceRules.hpp"

#include "Foundation/BasicUnicode.hpp"

namespace BasicExtensionNamespaceRules {

bool isIdentifier(std::string_view text, bool allowDots)
{
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (text.empty() || !isLetter(text[0]))
        return false;
    for (char c : text.substr(1))
        if (!(isLetter(c) || (c >= '0' && c <= '9') || (allowDots && c == '.')))
            return false;
    return true;
}

std::string trimmed(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!BasicUnicode::isWhitespace(BasicUnicode::decodeNext(text, next)))
            break;
        begin = next;
    }
    // Walk forward remembering where the last non-space character ends.
    std::size_t end = begin;
    std::size_t offset = begin;
    while (offset < text.size()) {
        const char32_t codePoint = BasicUnicode::decodeNext(text, offset);
        if (!BasicUnicode::isWhitespace(codePoint))
            end = offset;
    }
    return std::string(text.substr(begin, end - begin));
}

} // namespace BasicExtensionNamespaceRules
