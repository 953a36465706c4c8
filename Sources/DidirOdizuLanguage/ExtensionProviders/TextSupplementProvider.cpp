/*
 * Implements TextPlus members that count positions in user-perceived characters rather than bytes.
 * invoke reads argument 0 as the required text and arguments 1 and 2 as optional texts. It packs
 * them with the raw arguments into a TextCall and looks up the lower-cased name in a static table
 * of function pointers. Most members work on boundary offsets, where entry i is the byte offset of
 * character i and the last entry is the text's size. Regex members use ICU through BasicICUi18n,
 * and stopping the run interrupts matching.
 */
#include "ExtensionProviders/TextSupplementProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderInterruption.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicICUi18n.hpp"
#include "Foundation/BasicMemberTable.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

using Value = BasicRuntimeValue;

// Byte offset where character `index` (zero-based) starts; text.size() beyond the end.
std::size_t characterOffset(const std::vector<std::size_t>& boundaries, long long index)
{
    // Zero and negative indexes clamp to the start; indexes past the last character clamp to the
    // final boundary, which is the text's size.
    if (index <= 0) return 0;
    const auto last = static_cast<long long>(boundaries.size()) - 1;
    return boundaries[static_cast<std::size_t>(std::min(index, last))];
}

// One-based character position of the first occurrence of `part` that starts and ends on
// character boundaries; 0 when there is none.
long long indexOf(const std::string& text, const std::string& part)
{
    if (part.empty()) return 0;
    const auto boundaries = BasicUnicode::characterBoundaries(text);
    // Searches bytes, then keeps only hits whose two ends fall on character boundaries. "e" inside
    // "é" written as e plus a combining accent starts on a boundary but ends inside the character,
    // so it is skipped.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        const auto start = std::lower_bound(boundaries.begin(), boundaries.end(), at);
        if (start == boundaries.end() || *start != at) continue;
        if (!std::binary_search(boundaries.begin(), boundaries.end(), at + part.size())) continue;
        // The boundary's place in the list is the zero-based character index; adding 1 makes it
        // one-based.
        return static_cast<long long>(start - boundaries.begin()) + 1;
    }
    return 0;
}

std::string replacingAll(const std::string& text, const std::string& part, const std::string& replacement)
{
    // An empty part would match everywhere, so the text comes back unchanged.
    if (part.empty()) return text;
    std::string out;
    std::size_t from = 0;
    // Matches are taken left to right without overlap, each search resuming after the previous
    // match: replacing "aa" in "aaa" with "b" gives "ba".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, from)) {
        out.append(text, from, at - from);
        out += replacement;
        from = at + part.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// Asked by ICU every few thousand backtracking steps: false ends the match.
UBool continueMatching(const void*, int32_t) { return !BasicProviderInterruption::requested(); }

// A compiled pattern over `input` that stops when the calling run is stopped or passes its time
// limit. `input` must outlive it.
BasicICUi18n::Owned<URegularExpression> matcher(const std::string& pattern, const icu::UnicodeString& input)
{
    const BasicICUi18nFunctions* i18n = BasicICUi18n::functions();
    // With no ICU i18n functions there is no matcher, and callers report no match or return the
    // text unchanged.
    if (i18n == nullptr) return nullptr;
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(pattern);
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    BasicICUi18n::Owned<URegularExpression> created(
        i18n->uregexOpen(source.getBuffer(), source.length(), 0, &parseError, &status));
    if (U_FAILURE(status)) return nullptr;
    // ICU reads `input`'s UTF-16 buffer in place, which is why callers keep `input` as a local
    // that outlives the matcher.
    i18n->uregexSetText(created.get(), input.getBuffer(), input.length(), &status);
    // Both calls share status, and ICU functions do nothing when it already holds an error, so one
    // check covers both.
    i18n->uregexSetMatchCallback(created.get(), continueMatching, nullptr, &status);
    if (U_FAILURE(status)) return nullptr;
    return created;
}

std::string regexReplace(const std::string& text, const std::string& pattern, const std::string& replacement)
{
    const auto input = icu::UnicodeString::fromUTF8(text);
    auto compiled = matcher(pattern, input);
    if (!compiled) return text;
    const BasicICUi18nFunctions& i18n = *BasicICUi18n::functions();
    const auto with = icu::UnicodeString::fromUTF8(replacement);
    bool failed = false;
    std::string replaced = BasicICUi18n::utf8Result(
        [&](char16_t* buffer, int32_t capacity, UErrorCode* status) {
            const int32_t length =
                i18n.uregexReplaceAll(compiled.get(), with.getBuffer(), with.length(), buffer, capacity, status);
            // A buffer overflow is not counted as failure here. Any other error, including a match
            // stopped by the callback, returns the text unchanged.
            failed = U_FAILURE(*status) && *status != U_BUFFER_OVERFLOW_ERROR;
            return length;
        },
        static_cast<std::size_t>(input.length()) + 64);
    if (failed) return text;
    return replaced;
}

bool regexIsMatch(const std::string& text, const std::string& pattern)
{
    const auto input = icu::UnicodeString::fromUTF8(text);
    auto compiled = matcher(pattern, input);
    if (!compiled) return false;
    UErrorCode status = U_ZERO_ERROR;
    // Finds a match anywhere from index 0, so the pattern need not cover the whole text; an
    // interrupted search counts as no match.
    const bool found = BasicICUi18n::functions()->uregexFind(compiled.get(), 0, &status);
    return U_SUCCESS(status) && found;
}

template <typename Test> bool everyCharacter(const std::string& text, Test test)
{
    // Empty text is neither all digits nor all letters.
    if (text.empty()) return false;
    for (const auto character : BasicUnicode::characters(text)) {
        std::size_t offset = 0;
        // Only the first code point of each character is tested, so a letter followed by combining
        // marks counts as a letter.
        if (!test(BasicUnicode::decodeNext(character, offset))) return false;
    }
    return true;
}

std::string characterText(double code)
{
    const long long value = truncatedInteger(code);
    // Negatives, values past U+10FFFF and surrogate halves give empty text; 65 gives "A".
    if (value < 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return "";
    std::string out;
    BasicUnicode::appendUTF8(out, static_cast<char32_t>(value));
    return out;
}

} // namespace

namespace {

// One call: the text `t` (argument 1, required), the optional texts `s` and `third`, and the
// raw arguments for members that read numbers.
struct TextCall {
    // The fields refer to invoke's locals, so a TextCall is valid only during the member call.
    const std::string& t;
    const std::string& s;
    const std::string& third;
    const std::vector<BasicRuntimeValue>& arguments;
    const std::string& member;
};

using Member = Value (*)(const TextCall& call);

// Whole characters only: "e" does not end "é" written as e + combining accent.
Value affixMatches(const TextCall& call, bool atStart)
{
    const std::string& t = call.t;
    const std::string& s = call.s;
    const auto boundaries = BasicUnicode::characterBoundaries(t);
    // For EndsWith the comparison starts s.size() bytes before the end, clamped to 0 when s is
    // longer; the size test then rejects that case.
    const std::size_t at = atStart ? 0 : t.size() - std::min(t.size(), s.size());
    const bool fits = s.size() <= t.size() && t.compare(at, s.size(), s) == 0;
    const std::size_t edge = atStart ? s.size() : at;
    // Where s meets the rest of t must be a character boundary: for t "abc" and s "bc", EndsWith
    // checks offset 1.
    return Value::boolean(fits && std::binary_search(boundaries.begin(), boundaries.end(), edge));
}

Value characterCode(const TextCall& call)
{
    // The position is optional and defaults to the first character; out-of-range positions give 0.
    const long long position = call.arguments.size() >= 2 ? argInteger(call.arguments, 1, call.member) : 1;
    const auto characters = BasicUnicode::characters(call.t);
    if (position < 1 || position > static_cast<long long>(characters.size())) return Value::number(0);
    std::size_t offset = 0;
    return Value::number(
        static_cast<double>(BasicUnicode::decodeNext(characters[static_cast<std::size_t>(position - 1)], offset)));
}

Value subText(const TextCall& call)
{
    const long long start = argInteger(call.arguments, 1, call.member);
    const long long length = argInteger(call.arguments, 2, call.member);
    const auto boundaries = BasicUnicode::characterBoundaries(call.t);
    const long long count = static_cast<long long>(boundaries.size()) - 1;
    // Start is one-based and is clamped into 0..count after conversion, and a length below 1 takes
    // nothing. For "héllo" with start 2 and length 3, first is 1 and taken is 3, so the bytes from
    // boundary 1 to boundary 4 give "éll".
    const long long first = std::min(start > 1 ? start - 1 : 0, count);
    const long long taken = std::min(length > 0 ? length : 0, count);
    const std::size_t from = characterOffset(boundaries, first);
    // first + taken may pass the end; characterOffset clamps it to the text's size.
    return Value::string(call.t.substr(from, characterOffset(boundaries, first + taken) - from));
}

Value subTextToEnd(const TextCall& call)
{
    const long long start = argInteger(call.arguments, 1, call.member);
    const auto boundaries = BasicUnicode::characterBoundaries(call.t);
    // A start past the end gives empty text; a start of 1 or less gives the whole text.
    return Value::string(call.t.substr(characterOffset(boundaries, start > 1 ? start - 1 : 0)));
}

Value insertSubText(const TextCall& call)
{
    // The position is the third argument, and `s`, the second, goes before that character; a
    // position past the end appends.
    const long long position = argInteger(call.arguments, 2, call.member);
    const auto boundaries = BasicUnicode::characterBoundaries(call.t);
    const std::size_t at = characterOffset(boundaries, position > 1 ? position - 1 : 0);
    return Value::string(call.t.substr(0, at) + call.s + call.t.substr(at));
}

const BasicMemberTable<Member>& members()
{
    static const BasicMemberTable<Member> table = {
        {"Append", [](const TextCall& c) { return Value::string(c.t + c.s); }},
        {"ConvertToLowerCase", [](const TextCall& c) { return Value::string(BasicUnicode::lowercased(c.t)); }},
        {"ConvertToUpperCase", [](const TextCall& c) { return Value::string(BasicUnicode::uppercased(c.t)); }},
        {"EndsWith", [](const TextCall& c) { return affixMatches(c, false); }},
        {"StartsWith", [](const TextCall& c) { return affixMatches(c, true); }},
        {"GetCharacter",
         [](const TextCall& c) { return Value::string(characterText(argNumber(c.arguments, 0, c.member))); }},
        {"GetCharacterCode", characterCode},
        {"GetIndexOf", [](const TextCall& c) { return Value::number(static_cast<double>(indexOf(c.t, c.s))); }},
        {"GetLength",
         [](const TextCall& c) { return Value::number(static_cast<double>(BasicUnicode::characterCount(c.t))); }},
        {"GetSubText", subText},
        {"GetSubTextToEnd", subTextToEnd},
        {"InsertSubText", insertSubText},
        {"IsDigit", [](const TextCall& c) { return Value::boolean(everyCharacter(c.t, BasicUnicode::isNumeric)); }},
        {"IsLetter", [](const TextCall& c) { return Value::boolean(everyCharacter(c.t, BasicUnicode::isLetter)); }},
        {"IsEmpty", [](const TextCall& c) { return Value::boolean(c.t.empty()); }},
        {"IsNumber", [](const TextCall& c) { return Value::boolean(Value::string(c.t).numberValue().has_value()); }},
        {"IsLower",
         [](const TextCall& c) {
             // Requires at least one cased character: text such as "123" is neither lower nor
             // upper.
             return Value::boolean(BasicUnicode::lowercased(c.t) == c.t && BasicUnicode::uppercased(c.t) != c.t);
         }},
        {"IsUpper",
         [](const TextCall& c) {
             return Value::boolean(BasicUnicode::uppercased(c.t) == c.t && BasicUnicode::lowercased(c.t) != c.t);
         }},
        {"IsSubText",
         [](const TextCall& c) {
             // Case-insensitive because both sides are lower-cased; an empty `s` is always found.
             return Value::boolean(BasicUnicode::lowercased(c.t).find(BasicUnicode::lowercased(c.s)) !=
                                   std::string::npos);
         }},
        {"RegexIsMatch", [](const TextCall& c) { return Value::boolean(regexIsMatch(c.t, c.s)); }},
        {"RegexReplace", [](const TextCall& c) { return Value::string(regexReplace(c.t, c.s, c.third)); }},
        {"RemoveSubText", [](const TextCall& c) { return Value::string(replacingAll(c.t, c.s, "")); }},
        {"ReplaceSubText", [](const TextCall& c) { return Value::string(replacingAll(c.t, c.s, c.third)); }},
    };
    return table;
}

} // namespace

std::optional<BasicRuntimeValue> TextSupplementProvider::invoke(const std::string& member,
                                                                const std::vector<BasicRuntimeValue>& arguments)
{
    // Argument 0 is read as required text before the lookup, for every member.
    const std::string t = argString(arguments, 0, member);
    const std::string s = optionalString(arguments, 1);
    const std::string third = optionalString(arguments, 2);
    if (const Member* found = members().find(lowercasedMember(member)))
        return (*found)(TextCall{t, s, third, arguments, member});
    return std::nullopt;
}

std::vector<std::string> TextSupplementProvider::memberNames() { return members().names(); }
