#include "Packages/BasicPackageRegex.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

icu::UnicodeString utf16(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

BasicPackageRegex::BasicPackageRegex(std::string_view pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    compiled_.reset(icu::RegexPattern::compile(utf16(pattern), 0, parseError, status));
    if (U_FAILURE(status)) compiled_.reset();
}

BasicPackageRegex::~BasicPackageRegex() = default;
BasicPackageRegex::BasicPackageRegex(BasicPackageRegex&&) noexcept = default;
BasicPackageRegex& BasicPackageRegex::operator=(BasicPackageRegex&&) noexcept = default;

bool BasicPackageRegex::search(std::string_view text) const { return firstMatch(text).has_value(); }

std::optional<BasicPackageRegex::Match> BasicPackageRegex::firstMatch(std::string_view text) const
{
    std::vector<Match> found = matches(text);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::vector<BasicPackageRegex::Match> BasicPackageRegex::matches(std::string_view text) const
{
    const icu::UnicodeString input = utf16(text);
    return matches(std::u16string_view(input.getBuffer(), static_cast<std::size_t>(input.length())));
}

std::vector<BasicPackageRegex::Match> BasicPackageRegex::matches(std::u16string_view text) const
{
    std::vector<Match> result;
    if (!compiled_) return result;
    const icu::UnicodeString input(false, text.data(), static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return result;
    const int32_t groupCount = matcher->groupCount();
    while (matcher->find(status) && U_SUCCESS(status)) {
        Match match;
        match.start = static_cast<std::size_t>(matcher->start(status));
        match.end = static_cast<std::size_t>(matcher->end(status));
        match.text = utf8(matcher->group(status));
        for (int32_t group = 1; group <= groupCount; ++group) {
            if (matcher->start(group, status) < 0)
                match.groups.emplace_back();
            else
                match.groups.emplace_back(utf8(matcher->group(group, status)));
        }
        if (U_FAILURE(status)) break;
        result.push_back(std::move(match));
    }
    return result;
}

std::string BasicPackageRegex::escaped(std::string_view text)
{
    static constexpr std::string_view special = "\\^$.|?*+()[]{}-/#&~ \t";
    std::string out;
    for (char c : text) {
        if (special.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}
