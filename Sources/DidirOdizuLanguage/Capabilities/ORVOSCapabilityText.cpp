/*
 * Trims Unicode white space from both ends of a text by walking its code points, and lower-cases
 * the trimmed result for comparisons.
 */
#include "Capabilities/ORVOSCapabilityText.hpp"

#include <vector>

#include "Foundation/BasicUnicode.hpp"

namespace ORVOSCapabilityText {

std::string trimmed(std::string_view text)
{
    std::size_t start = 0;
    std::size_t offset = 0;
    std::size_t end = 0; // byte offset after the last code point that is not white space
    bool seenContent = false;
    while (offset < text.size()) {
        const std::size_t before = offset;
        const char32_t codePoint = BasicUnicode::decodeNext(text, offset);
        if (BasicUnicode::isWhitespace(codePoint)) continue;
        if (!seenContent) {
            start = before;
            seenContent = true;
        }
        // end moves past every code point that is not white space, so interior white space is
        // kept: "  a b \n" gives start 2, end 5, "a b".
        end = offset;
    }
    // Empty or all-white-space input gives an empty string.
    if (!seenContent) return std::string();
    return std::string(text.substr(start, end - start));
}

std::string normalized(std::string_view text) { return BasicUnicode::lowercased(trimmed(text)); }

} // namespace ORVOSCapabilityText
