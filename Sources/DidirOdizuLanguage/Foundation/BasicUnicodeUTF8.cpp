/*
 * Decodes and encodes UTF-8 by hand, following the well-formed byte table so that overlong forms,
 * surrogates and values above U+10FFFF are rejected. The private decode is shared by validation,
 * decoding and repair, and it reports each ill-formed sequence as one U+FFFD.
 */
#include "Foundation/BasicUnicode.hpp"

namespace {
constexpr char32_t replacementCharacter = 0xFFFD;

bool inRange(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// Decodes one code point; `valid` tells whether the bytes were well-formed. An ill-formed
// sequence consumes its maximal valid prefix (at least one byte).
char32_t decode(std::string_view text, std::size_t& offset, bool& valid)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(offset);
    valid = true;
    if (lead < 0x80) {
        ++offset;
        return lead;
    }
    int trailCount = 0;
    // The second-byte limits narrow per lead byte below: E0 needs A0 to BF (no overlongs), ED
    // allows 80 to 9F (no surrogates), F0 needs 90 to BF, and F4 allows 80 to 8F (nothing past
    // U+10FFFF).
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    char32_t value = 0;
    if (inRange(lead, 0xC2, 0xDF)) {
        trailCount = 1;
        value = lead & 0x1F;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        trailCount = 2;
        value = lead & 0x0F;
        if (lead == 0xE0)
            secondLow = 0xA0;
        else if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (inRange(lead, 0xF0, 0xF4)) {
        trailCount = 3;
        value = lead & 0x07;
        if (lead == 0xF0)
            secondLow = 0x90;
        else if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        // Stray continuation bytes, C0, C1 and F5 to FF never start a sequence and cost one byte
        // each.
        valid = false;
        ++offset;
        return replacementCharacter;
    }
    std::size_t position = offset + 1;
    for (int i = 0; i < trailCount; ++i, ++position) {
        const unsigned char low = i == 0 ? secondLow : 0x80;
        const unsigned char high = i == 0 ? secondHigh : 0xBF;
        if (position >= text.size() || !inRange(byte(position), low, high)) {
            valid = false;
            // Stops before the offending byte, which is then decoded afresh: E2 82 41 gives one
            // U+FFFD for two bytes, then "A".
            offset = position;
            return replacementCharacter;
        }
        // For "€", E2 82 AC, the value goes 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (byte(position) & 0x3F);
    }
    offset = position;
    return value;
}
} // namespace

namespace BasicUnicode {

bool isASCII(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool isValidUTF8(std::string_view text)
{
    std::size_t offset = 0;
    bool valid = true;
    while (offset < text.size()) {
        if (static_cast<unsigned char>(text[offset]) < 0x80) {
            ++offset;
            continue;
        }
        decode(text, offset, valid);
        if (!valid) return false;
    }
    return true;
}

char32_t decodeNext(std::string_view text, std::size_t& offset)
{
    // At or past the end it returns U+FFFD without moving offset, so loops must test offset first.
    if (offset >= text.size()) return replacementCharacter;
    bool valid = true;
    return decode(text, offset, valid);
}

void appendUTF8(std::string& out, char32_t codePoint)
{
    // Surrogates and values past U+10FFFF cannot be encoded, so they become U+FFFD.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = replacementCharacter;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // For example, U+00E9 gives C3 A9.
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::u32string toUTF32(std::string_view text)
{
    std::u32string out;
    // Each code point takes at least one byte, so the byte size bounds the result's length.
    out.reserve(text.size());
    std::size_t offset = 0;
    while (offset < text.size()) out += decodeNext(text, offset);
    return out;
}

std::string fromUTF32(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) appendUTF8(out, c);
    return out;
}

std::string replacingInvalidUTF8(std::string_view text)
{
    if (isValidUTF8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t offset = 0;
    while (offset < text.size()) {
        const std::size_t start = offset;
        bool valid = true;
        char32_t c = decode(text, offset, valid);
        // Valid sequences are copied byte for byte, and an ill-formed one becomes the three bytes
        // EF BF BD.
        if (valid)
            out.append(text.substr(start, offset - start));
        else
            appendUTF8(out, c);
    }
    return out;
}

} // namespace BasicUnicode
