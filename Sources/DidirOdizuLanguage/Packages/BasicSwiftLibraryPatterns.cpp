/*
 * Validates manifest fields against anchored regular expressions run through ICU's C regex
 * functions from the BasicICUi18n table. Each predicate compiles its pattern once in a
 * function-local static. Every call then matches a UTF-16 copy of the text on a clone of that
 * pattern.
 */
#include "Packages/BasicSwiftLibraryPatterns.hpp"

#include "Foundation/BasicICUi18n.hpp"

#include <unicode/unistr.h>

namespace BasicSwiftLibraryPatterns {
namespace {

// Compiled once and shared between threads; each search works on its own clone.
class Pattern {
public:
    explicit Pattern(const char* source)
    {
        const BasicICUi18nFunctions* i18n = BasicICUi18n::functions();
        // Without the ICU table, or when the pattern fails to compile, compiled_ stays empty and
        // every search returns false, so each predicate rejects all input.
        if (i18n == nullptr) return;
        const icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(source);
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        compiled_.reset(i18n->uregexOpen(pattern.getBuffer(), pattern.length(), 0, &parseError, &status));
        if (U_FAILURE(status)) compiled_.reset();
    }

    bool search(std::string_view text) const
    {
        if (!compiled_) return false;
        const BasicICUi18nFunctions& i18n = *BasicICUi18n::functions();
        const icu::UnicodeString input =
            icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        UErrorCode status = U_ZERO_ERROR;
        // A clone carries its own text and match position, so concurrent calls never share matcher
        // state; any ICU error counts as no match.
        const BasicICUi18n::Owned<URegularExpression> matcher(i18n.uregexClone(compiled_.get(), &status));
        if (U_FAILURE(status) || !matcher) return false;
        i18n.uregexSetText(matcher.get(), input.getBuffer(), input.length(), &status);
        const bool found = i18n.uregexFindNext(matcher.get(), &status);
        return U_SUCCESS(status) && found;
    }

private:
    BasicICUi18n::Owned<URegularExpression> compiled_;
};

} // namespace

bool isIdentifier(std::string_view text)
{
    static const Pattern pattern("^[A-Za-z_][A-Za-z0-9_]*$");
    return pattern.search(text);
}

bool isQualifiedTypeName(std::string_view text)
{
    static const Pattern pattern("^[A-Za-z_][A-Za-z0-9_.]*$");
    return pattern.search(text);
}

// Leading zeros are refused: '1.2.3-rc.1+build.5' matches, but '1.02.3' does not.
bool isSemanticVersion(std::string_view text)
{
    static const Pattern pattern(
        "^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)(?:-[0-9A-Za-z.-]+)?(?:\\+[0-9A-Za-z.-]+)?$");
    return pattern.search(text);
}

bool isCapabilityIdentifier(std::string_view text)
{
    static const Pattern pattern("^[a-z][a-z0-9.-]*$");
    return pattern.search(text);
}

bool isDependencyName(std::string_view text)
{
    static const Pattern pattern("^[A-Za-z0-9][A-Za-z0-9._-]*$");
    return pattern.search(text);
}

bool isDependencyRequirement(std::string_view text)
{
    // Four anchored forms: 'from:1.0.0', 'range:1.0.0..<2.0.0', 'branch:main' and
    // 'path:../Local.swlib' all match.
    static const Pattern pattern("^(exact|from):[0-9]+\\.[0-9]+\\.[0-9]+(?:[-+][A-Za-z0-9.-]+)?$"
                                 "|^range:[0-9]+\\.[0-9]+\\.[0-9]+\\.\\.<[0-9]+\\.[0-9]+\\.[0-9]+$"
                                 "|^(branch|revision):[A-Za-z0-9._/-]+$"
                                 "|^path:.+\\.swlib$");
    return pattern.search(text);
}

} // namespace BasicSwiftLibraryPatterns
