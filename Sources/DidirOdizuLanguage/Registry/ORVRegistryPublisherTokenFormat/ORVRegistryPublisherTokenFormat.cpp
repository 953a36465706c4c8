/*
 * Turns pasted text into a publisher token: byte order marks are dropped wherever they appear,
 * surrounding whitespace is trimmed, and only a 64-character hexadecimal result is returned.
 */
#include "Registry/ORVRegistryPublisherTokenFormat/ORVRegistryPublisherTokenFormat.hpp"

#include "Registry/ORVRegistryText.hpp"

std::optional<std::string> ORVRegistryPublisherTokenFormat::normalize(std::string_view text)
{
    static constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    std::string withoutMarks;
    withoutMarks.reserve(text.size());
    // The three-byte UTF-8 form of U+FEFF is matched at every byte offset, so marks inside the
    // token also vanish before the length test.
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, byteOrderMark.size()) == byteOrderMark) {
            i += byteOrderMark.size();
        } else {
            withoutMarks += text[i++];
        }
    }
    std::string token = ORVRegistryText::trimmedWhitespaceAndNewlines(withoutMarks);
    // The length counts bytes, so any multi-byte character either breaks the length or fails the
    // hex check.
    if (token.size() != 64) return std::nullopt;
    for (char c : token) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return std::nullopt;
    }
    return token;
}
