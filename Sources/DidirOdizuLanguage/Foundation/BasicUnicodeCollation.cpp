/*
 * Implements the localized comparisons with one ICU collator per thread for each flavor, and falls
 * back to plain byte comparison when no collator can be had. It also holds white-space trimming
 * and the two case-insensitive equality tests.
 */
#include "Foundation/BasicICUi18n.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <climits>
#include <cstring>
#include <memory>

namespace {
using Collator = BasicICUi18n::Owned<UCollator>;

Collator makeCollator(bool caseInsensitive)
{
    Collator collator = BasicICUi18n::openUserCollator();
    if (!collator) return nullptr;
    const BasicICUi18nFunctions& i18n = *BasicICUi18n::functions();
    if (caseInsensitive) {
        // Secondary strength counts base letters and accents but not case, so "Score" and "score"
        // compare equal.
        i18n.ucolSetStrength(collator.get(), UCOL_SECONDARY);
    } else {
        UErrorCode status = U_ZERO_ERROR;
        i18n.ucolSetAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    }
    return collator;
}

int compareWith(UCollator* collator, std::string_view a, std::string_view b)
{
    constexpr std::size_t largest = static_cast<std::size_t>(INT32_MAX);
    // ICU takes 32-bit lengths, so longer texts, a missing collator or a failed comparison all
    // fall through to the bytewise order below.
    if (collator && a.size() <= largest && b.size() <= largest) {
        UErrorCode status = U_ZERO_ERROR;
        UCollationResult result = BasicICUi18n::functions()->ucolStrcollUTF8(
            collator, a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), &status);
        if (U_SUCCESS(status)) return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
    }
    int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}
} // namespace

namespace BasicUnicode {

int standardCompare(std::string_view a, std::string_view b)
{
    // thread_local gives each thread its own collator, opened on that thread's first call, so
    // calls need no locking.
    thread_local Collator collator = makeCollator(false);
    return compareWith(collator.get(), a, b);
}

int caseInsensitiveCompare(std::string_view a, std::string_view b)
{
    thread_local Collator collator = makeCollator(true);
    return compareWith(collator.get(), a, b);
}

std::string_view trimmed(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        // decodeNext turns invalid bytes into U+FFFD, which is not white space, so trimming stops
        // at them.
        if (!isWhitespace(decodeNext(text, next))) break;
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t probe = start;
        if (!isWhitespace(decodeNext(text, probe))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size()) return false;
    // Bytes of 0x80 and above pass through unchanged, so non-ASCII text must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // When both texts are ASCII only A to Z fold, so "Key" equals "KEY" without using the
    // collator.
    if (isASCII(a) && isASCII(b)) return equalsIgnoringASCIICase(a, b);
    return caseInsensitiveCompare(a, b) == 0;
}

} // namespace BasicUnicode
