/*
 * Implements the Text members over UTF-8. Positions count grapheme clusters through the passed
 * BasicTextCharacterIndex, or through a GraphemeCursor for texts that have no index. Comparisons
 * and searches treat canonically equivalent texts as equal by comparing NFC forms. They skip
 * normalization when both sides are pure ASCII. Range results are views into the caller's text,
 * not copies.
 */
#include "Library/BasicTextMembers.hpp"

#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace BasicTextMembers {

namespace {

bool isASCIIByte(char c) { return static_cast<unsigned char>(c) < 0x80; }

bool isASCIIRange(std::string_view text) { return std::all_of(text.begin(), text.end(), isASCIIByte); }

// One-based start and non-negative count turned into a byte range of the text.
std::string_view characterRange(std::string_view text, const BasicTextCharacterIndex& characters, std::int64_t start,
                                std::uint64_t count)
{
    // A start below 1 is treated as 1. Example: "hello", start 4, count 10 gives first 3, total 5,
    // taken min(10, 2) = 2, so the result is "lo".
    const auto first = static_cast<std::uint64_t>(std::max<std::int64_t>(1, start)) - 1;
    const std::uint64_t total = characters.characterCount();
    // A start past the last character gives an empty view.
    if (first >= total) return {};
    const std::uint64_t taken = std::min(count, total - first);
    const std::size_t from = characters.byteOffset(static_cast<std::size_t>(first));
    const std::size_t to = characters.byteOffset(static_cast<std::size_t>(first + taken));
    return text.substr(from, to - from);
}

// Finds `needle` in `haystack` (both NFC) at a character-aligned place; npos when absent.
std::size_t findAligned(std::string_view haystack, std::string_view needle, const BasicTextCharacterIndex& characters)
{
    // An offset is aligned only when it is the byte start of the character containing it. A match
    // that begins or ends inside a combining sequence is rejected.
    auto aligned = [&](std::size_t offset) {
        return characters.byteOffset(characters.characterIndexAt(offset)) == offset;
    };
    // The next search starts one byte later, so overlapping candidates after a misaligned hit are
    // still tried.
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) {
        if (aligned(at) && aligned(at + needle.size())) return at;
    }
    return std::string_view::npos;
}

} // namespace

std::string append(std::string_view first, std::string_view second)
{
    std::string joined;
    joined.reserve(first.size() + second.size());
    joined.append(first).append(second);
    return joined;
}

namespace {
std::size_t characterCountOf(std::string_view text)
{
    BasicUnicode::GraphemeCursor cursor(text);
    std::size_t count = 0;
    // Counts grapheme clusters, so "e" plus a combining acute accent counts as one character.
    for (std::size_t at = 0; at < text.size(); at = cursor.characterEnd(at)) ++count;
    return count;
}

// Whether `region`, a run of whole characters of a text, matches `part` character by character.
bool sameCharacters(std::string_view region, std::string_view part)
{
    // Identical bytes match at once. Two pure-ASCII runs that differ can't become equal under NFC,
    // so normalization is skipped for them.
    if (region == part) return true;
    if (isASCIIRange(region) && isASCIIRange(part)) return false; // ASCII is already composed
    return BasicUnicode::nfc(region) == BasicUnicode::nfc(part);
}
} // namespace

bool startsWith(std::string_view text, const BasicTextCharacterIndex& characters, std::string_view prefix)
{
    if (prefix.empty()) return true;
    // The prefix is measured in characters, and that many leading characters of the text are
    // compared. A longer prefix fails before any comparison.
    const std::size_t count = characterCountOf(prefix);
    if (count > characters.characterCount()) return false;
    return sameCharacters(text.substr(0, characters.byteOffset(count)), prefix);
}

bool endsWith(std::string_view text, const BasicTextCharacterIndex& characters, std::string_view suffix)
{
    if (suffix.empty()) return true;
    const std::size_t count = characterCountOf(suffix);
    const std::size_t total = characters.characterCount();
    if (count > total) return false;
    // The compared region starts at the byte offset of character total − count and runs to the end
    // of the text.
    return sameCharacters(text.substr(characters.byteOffset(total - count)), suffix);
}

std::string upperCase(std::string_view text) { return BasicUnicode::uppercased(text); }
std::string lowerCase(std::string_view text) { return BasicUnicode::lowercased(text); }

std::string_view subText(std::string_view text, const BasicTextCharacterIndex& characters, double start, double length)
{
    // A negative length becomes 0. Start and length are truncated and saturated to 64-bit
    // integers. Example: "hello", 2, 3 gives "ell".
    const std::int64_t count = std::max<std::int64_t>(0, BasicNumberText::saturatingInt64(length));
    return characterRange(text, characters, BasicNumberText::saturatingInt64(start), static_cast<std::uint64_t>(count));
}

std::string_view subTextToEnd(std::string_view text, const BasicTextCharacterIndex& characters, double start)
{
    // The maximum count means everything from the start position to the end.
    return characterRange(text, characters, BasicNumberText::saturatingInt64(start),
                          std::numeric_limits<std::uint64_t>::max());
}

std::string_view characterAt(std::string_view text, const BasicTextCharacterIndex& characters, double position)
{
    const std::int64_t index = BasicNumberText::saturatingInt64(position);
    // Positions below 1 give empty text here, whereas characterRange would clamp them to the first
    // character.
    if (index < 1) return {};
    return characterRange(text, characters, index, 1);
}

bool isLetters(std::string_view text)
{
    if (text.empty()) return false;
    BasicUnicode::GraphemeCursor cursor(text);
    for (std::size_t at = 0; at < text.size(); at = cursor.characterEnd(at)) {
        std::size_t decodeAt = at;
        // Only the first scalar of each cluster is tested. A letter followed by a combining mark
        // therefore passes.
        const char32_t first = BasicUnicode::decodeNext(text, decodeAt);
        if (!u_isUAlphabetic(static_cast<UChar32>(first))) return false;
    }
    return true;
}

std::int64_t indexOf(std::string_view text, std::string_view search)
{
    if (search.empty()) return 0;
    // The ASCII path searches the original text directly and avoids two normalized copies.
    // Example: "banana", "nan" gives byte 2, which is character 2, so the result is 3.
    if (isASCIIRange(text) && isASCIIRange(search)) {
        const BasicTextCharacterIndex characters(text);
        const std::size_t at = findAligned(text, search, characters);
        return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(characters.characterIndexAt(at)) + 1;
    }
    // The returned position counts characters of the NFC form of the text.
    const std::string normalText = BasicUnicode::nfc(text);
    const std::string normalSearch = BasicUnicode::nfc(search);
    const BasicTextCharacterIndex characters(normalText);
    const std::size_t at = findAligned(normalText, normalSearch, characters);
    return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(characters.characterIndexAt(at)) + 1;
}

bool isSubText(std::string_view text, std::string_view search) { return indexOf(text, search) > 0; }

double characterCode(std::string_view text, const BasicTextCharacterIndex& characters, double position)
{
    const std::string_view character = characterAt(text, characters, position);
    // Positions outside the text, or below 1, give code 0.
    if (character.empty()) return 0;
    std::size_t at = 0;
    return static_cast<double>(BasicUnicode::decodeNext(character, at));
}

std::string characterFromCode(double code)
{
    // 1114111 is the highest Unicode scalar value. Example: 65.7 truncates to 65, giving "A".
    if (!std::isfinite(code) || code < 0 || code > 1114111.0) return {};
    const auto scalar = static_cast<char32_t>(std::trunc(code));
    // Surrogate code points are not scalar values and can't be encoded, so they give empty text.
    if (scalar >= 0xD800 && scalar <= 0xDFFF) return {};
    std::string character;
    BasicUnicode::appendUTF8(character, scalar);
    return character;
}

} // namespace BasicTextMembers
