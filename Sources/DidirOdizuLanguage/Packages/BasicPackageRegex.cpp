/*
 * Wraps an ICU regular expression reached through BasicICUi18n's function table. The pattern is
 * compiled once in the constructor, and each search converts UTF-8 input to UTF-16. Each search
 * then clones the compiled pattern, collects every match with its groups and converts the matched
 * spans back to UTF-8. If the function table is missing or the pattern does not compile, compiled_
 * stays null and every search finds nothing.
 */
#include "Packages/BasicPackageRegex.hpp"

#include "Foundation/BasicICUi18n.hpp"

#include <unicode/unistr.h>

namespace {

icu::UnicodeString utf16(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(std::u16string_view text, int32_t start, int32_t end)
{
    std::string out;
    // The read-only UnicodeString aliases the UTF-16 span [start, end) without copying it before
    // converting it to UTF-8.
    icu::UnicodeString(false, text.data() + start, end - start).toUTF8String(out);
    return out;
}

} // namespace

void BasicPackageRegex::Close::operator()(URegularExpression* compiled) const noexcept
{
    BasicICUi18n::Closer()(compiled);
}

BasicPackageRegex::BasicPackageRegex(std::string_view pattern)
{
    const BasicICUi18nFunctions* i18n = BasicICUi18n::functions();
    // Without the ICU function table, compiled_ stays null and isValid() is false.
    if (i18n == nullptr) return;
    const icu::UnicodeString source = utf16(pattern);
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    // Flags are 0, so options such as case-insensitivity come only from inline flags like (?im) in
    // the pattern.
    compiled_.reset(i18n->uregexOpen(source.getBuffer(), source.length(), 0, &parseError, &status));
    // A failed compile leaves no object behind, so the regex is invalid rather than half-built.
    if (U_FAILURE(status)) compiled_.reset();
}

BasicPackageRegex::~BasicPackageRegex() = default;
BasicPackageRegex::BasicPackageRegex(BasicPackageRegex&&) noexcept = default;
BasicPackageRegex& BasicPackageRegex::operator=(BasicPackageRegex&&) noexcept = default;

bool BasicPackageRegex::search(std::string_view text) const { return firstMatch(text).has_value(); }

std::optional<BasicPackageRegex::Match> BasicPackageRegex::firstMatch(std::string_view text) const
{
    // firstMatch collects every match and keeps the first, so its cost is that of a full scan.
    std::vector<Match> found = matches(text);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::vector<BasicPackageRegex::Match> BasicPackageRegex::matches(std::string_view text) const
{
    const icu::UnicodeString input = utf16(text);
    // Offsets in the matches index the converted UTF-16 text, not the UTF-8 bytes.
    return matches(std::u16string_view(input.getBuffer(), static_cast<std::size_t>(input.length())));
}

std::vector<BasicPackageRegex::Match> BasicPackageRegex::matches(std::u16string_view text) const
{
    std::vector<Match> result;
    if (!compiled_) return result;
    const BasicICUi18nFunctions& i18n = *BasicICUi18n::functions();
    UErrorCode status = U_ZERO_ERROR;
    // Each search uses its own clone, so const searches never share matcher state through
    // compiled_.
    const BasicICUi18n::Owned<URegularExpression> matcher(i18n.uregexClone(compiled_.get(), &status));
    if (U_FAILURE(status) || !matcher) return result;
    // ICU refuses a null text, which an empty view may carry.
    i18n.uregexSetText(matcher.get(), text.empty() ? u"" : text.data(), static_cast<int32_t>(text.size()), &status);
    const int32_t groupCount = i18n.uregexGroupCount(matcher.get(), &status);
    if (U_FAILURE(status)) return result;
    // Iteration stops at the first ICU error, returning the matches found so far.
    while (i18n.uregexFindNext(matcher.get(), &status) && U_SUCCESS(status)) {
        Match match;
        const int32_t start = i18n.uregexStart(matcher.get(), 0, &status);
        const int32_t end = i18n.uregexEnd(matcher.get(), 0, &status);
        if (U_FAILURE(status)) break;
        match.start = static_cast<std::size_t>(start);
        match.end = static_cast<std::size_t>(end);
        match.text = utf8(text, start, end);
        for (int32_t group = 1; group <= groupCount; ++group) {
            const int32_t groupStart = i18n.uregexStart(matcher.get(), group, &status);
            const int32_t groupEnd = i18n.uregexEnd(matcher.get(), group, &status);
            if (U_FAILURE(status)) break;
            // A group that took no part reports a start of -1 and becomes an empty optional, so
            // groups[i] always stands for group i + 1.
            if (groupStart < 0)
                match.groups.emplace_back();
            else
                match.groups.emplace_back(utf8(text, groupStart, groupEnd));
        }
        if (U_FAILURE(status)) break;
        result.push_back(std::move(match));
    }
    return result;
}

std::string BasicPackageRegex::escaped(std::string_view text)
{
    // Besides the usual metacharacters, the set includes '-', '&', '~', '#', space and tab, so a
    // literal also survives inside sets and in free-spacing mode.
    static constexpr std::string_view special = "\\^$.|?*+()[]{}-/#&~ \t";
    std::string out;
    for (char c : text) {
        if (special.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}
