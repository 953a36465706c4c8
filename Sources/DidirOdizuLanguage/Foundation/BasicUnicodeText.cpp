/*
 * Performs case mapping and NFC normalization through ICU's root locale and normalizer, each with
 * an ASCII shortcut that copies or maps bytes directly.
 */
#include "Foundation/BasicUnicode.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace {
std::string toUTF8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString fromUTF8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}
} // namespace

namespace BasicUnicode {

std::string lowercased(std::string_view text)
{
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    icu::UnicodeString unicode = fromUTF8(text);
    unicode.toLower(icu::Locale::getRoot());
    return toUTF8(unicode);
}

std::string uppercased(std::string_view text)
{
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    icu::UnicodeString unicode = fromUTF8(text);
    // Full mapping can change the length, as "ß" uppercases to "SS".
    unicode.toUpper(icu::Locale::getRoot());
    return toUTF8(unicode);
}

std::string nfc(std::string_view text)
{
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    // Without a normalizer the text comes back unnormalized, with only its invalid bytes replaced.
    if (U_FAILURE(status)) return replacingInvalidUTF8(text);
    icu::UnicodeString unicode = fromUTF8(text);
    // Already normalized valid text is returned byte for byte, while invalid text returns its
    // converted form, in which ICU has replaced the bad bytes.
    if (normalizer->isNormalized(unicode, status) && U_SUCCESS(status))
        return isValidUTF8(text) ? std::string(text) : toUTF8(unicode);
    status = U_ZERO_ERROR;
    icu::UnicodeString normalized = normalizer->normalize(unicode, status);
    // If normalizing fails, the converted but unnormalized text is returned.
    if (U_FAILURE(status)) return toUTF8(unicode);
    return toUTF8(normalized);
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    // Identical bytes skip both normalizations.
    if (a == b) return true;
    return nfc(a) == nfc(b);
}

} // namespace BasicUnicode
