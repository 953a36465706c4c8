/*
 * Maps colour texts to hexadecimal colour texts. normalized builds a lookup key with lookupKey,
 * which trims white space and lower-cases the text. Pure ASCII takes a cheap byte loop and
 * anything else goes through ICU. The key is then looked up in the static name table, and a miss
 * either passes a "#" text through or yields the default grey. The only shared state is the table,
 * which is built on first use and only read afterwards.
 */
#include "Core/BasicColor.hpp"

#include <string>
#include <unordered_map>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

using ColorTable = std::unordered_map<std::string, std::string>;

// Every key is lower-case with no white space, so only keys produced by lookupKey can match; both
// "gray" and "grey" spellings are listed.
const ColorTable& namedColors()
{
    // Function-local static: initialised once, thread-safe.
    static const ColorTable table = {
        {"black", "#000000"},        {"white", "#FFFFFF"},         {"red", "#FF0000"},
        {"green", "#008000"},        {"blue", "#0000FF"},          {"yellow", "#FFFF00"},
        {"orange", "#FFA500"},       {"purple", "#800080"},        {"pink", "#FFC0CB"},
        {"cyan", "#00FFFF"},         {"magenta", "#FF00FF"},       {"gray", "#808080"},
        {"grey", "#808080"},         {"silver", "#C0C0C0"},        {"maroon", "#800000"},
        {"navy", "#000080"},         {"teal", "#008080"},          {"lime", "#00FF00"},
        {"aqua", "#00FFFF"},         {"fuchsia", "#FF00FF"},       {"olive", "#808000"},
        {"lightblue", "#ADD8E6"},    {"darkblue", "#00008B"},      {"darkgreen", "#006400"},
        {"gold", "#FFD700"},         {"brown", "#A52A2A"},         {"violet", "#EE82EE"},
        {"coral", "#FF7F50"},        {"aliceblue", "#F0F8FF"},     {"skyblue", "#87CEEB"},
        {"lightskyblue", "#87CEFA"}, {"deepskyblue", "#00BFFF"},   {"cornflowerblue", "#6495ED"},
        {"royalblue", "#4169E1"},    {"steelblue", "#4682B4"},     {"slateblue", "#6A5ACD"},
        {"lightgreen", "#90EE90"},   {"palegreen", "#98FB98"},     {"seagreen", "#2E8B57"},
        {"forestgreen", "#228B22"},  {"darkred", "#8B0000"},       {"crimson", "#DC143C"},
        {"tomato", "#FF6347"},       {"salmon", "#FA8072"},        {"khaki", "#F0E68C"},
        {"beige", "#F5F5DC"},        {"ivory", "#FFFFF0"},         {"snow", "#FFFAFA"},
        {"whitesmoke", "#F5F5F5"},   {"lightgray", "#D3D3D3"},     {"lightgrey", "#D3D3D3"},
        {"darkgray", "#A9A9A9"},     {"darkgrey", "#A9A9A9"},      {"dimgray", "#696969"},
        {"dimgrey", "#696969"},      {"rebeccapurple", "#663399"}, {"indigo", "#4B0082"},
        {"orchid", "#DA70D6"},       {"plum", "#DDA0DD"},          {"transparent", "#00000000"},
    };
    return table;
}

// Picks the path in lookupKey: any byte at or above 0x80 means the text contains multi-byte UTF-8
// and needs the ICU path.
bool isASCII(std::string_view text)
{
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// Space plus the control characters tab through carriage return (0x09 to 0x0D).
bool isASCIIWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string lookupKey(std::string_view text)
{
    if (isASCII(text)) {
        // Trims both ends, then lower-cases only A to Z; for example "  SlateBlue\n" becomes
        // "slateblue". An empty or all-white-space text yields an empty key, which matches no
        // name.
        std::size_t begin = 0;
        std::size_t end = text.size();
        while (begin < end && isASCIIWhitespace(text[begin])) ++begin;
        while (end > begin && isASCIIWhitespace(text[end - 1])) --end;
        std::string key(text.substr(begin, end - begin));
        for (char& c : key) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return key;
    }
    // Full Unicode trimming and lower-casing (the Kelvin sign, for one, lower-cases to "k").
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    int32_t begin = 0;
    int32_t end = unicode.length();
    // moveIndex32 steps by code points, so a character stored as a surrogate pair is skipped as
    // one unit rather than split.
    while (begin < end && u_isUWhiteSpace(unicode.char32At(begin))) {
        begin = unicode.moveIndex32(begin, 1);
    }
    // Walks back one code point at a time and stops at the first one that is not white space; the
    // bound on begin keeps an all-white-space text at an empty range.
    while (end > begin) {
        int32_t previous = unicode.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(unicode.char32At(previous))) break;
        end = previous;
    }
    icu::UnicodeString trimmed(unicode, begin, end - begin);
    // The root locale gives language-neutral case mapping, so the key does not depend on the
    // process's default locale (Turkish dotted and dotless i rules, for instance).
    trimmed.toLower(icu::Locale::getRoot());
    std::string key;
    trimmed.toUTF8String(key);
    return key;
}

} // namespace

std::string BasicColor::normalized(std::string_view text)
{
    const ColorTable& table = namedColors();
    auto found = table.find(lookupKey(text));
    if (found != table.end()) return found->second;
    // The "#" test looks at the original text, not the trimmed key, so " #FF0000" with a leading
    // space falls through to "#808080".
    if (!text.empty() && text.front() == '#') return std::string(text);
    return "#808080";
}
