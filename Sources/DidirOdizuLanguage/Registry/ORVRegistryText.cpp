/*
 * Implements the shared whitespace test, Unicode-aware trimming of UTF-8 text, and ASCII-only
 * lowercasing. Trimming decodes one code point at a time, so it cuts only at character boundaries.
 */
#include "Registry/ORVRegistryText.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <unicode/uchar.h>

#include <vector>

bool ORVRegistryText::isWhitespaceOrNewline(char32_t c)
{
    // ASCII controls, space and U+0085 are settled without ICU. Any other code point below 0x80 is
    // not whitespace.
    if (c >= 0x09 && c <= 0x0D) return true;
    if (c == 0x85 || c == 0x20) return true;
    if (c < 0x80) return false;
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::string ORVRegistryText::trimmedWhitespaceAndNewlines(std::string_view text)
{
    std::size_t start = 0;
    std::size_t end = text.size();
    std::size_t offset = 0;
    bool seenContent = false;
    // start moves past each leading whitespace character until content appears, and end is set
    // after each content character, so trailing whitespace falls outside. For example, "  ab "
    // gives start 2, end 4 and the result "ab".
    while (offset < text.size()) {
        const char32_t c = BasicUnicode::decodeNext(text, offset);
        if (isWhitespaceOrNewline(c)) {
            if (!seenContent) start = offset;
        } else {
            seenContent = true;
            end = offset;
        }
    }
    // Empty or all-whitespace text yields an empty string.
    if (!seenContent) return {};
    return std::string(text.substr(start, end - start));
}

std::string ORVRegistryText::asciiLowercased(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
