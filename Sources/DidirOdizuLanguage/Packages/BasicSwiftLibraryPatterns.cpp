#include "Packages/BasicSwiftLibraryPatterns.hpp"

#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace BasicSwiftLibraryPatterns {
namespace {

// Compiled once; RegexPattern is safe to share between threads, matchers are made per call.
class Pattern {
public:
    explicit Pattern(const char* source)
    {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        compiled_.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), 0, parseError, status));
        if (U_FAILURE(status)) compiled_.reset();
    }

    bool search(std::string_view text) const
    {
        if (!compiled_) return false;
        const icu::UnicodeString input =
            icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(compiled_->matcher(input, status));
        if (U_FAILURE(status) || !matcher) return false;
        const bool found = matcher->find(status);
        return U_SUCCESS(status) && found;
    }

private:
    std::unique_ptr<icu::RegexPattern> compiled_;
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
    static const Pattern pattern("^(exact|from):[0-9]+\\.[0-9]+\\.[0-9]+(?:[-+][A-Za-z0-9.-]+)?$"
                                 "|^range:[0-9]+\\.[0-9]+\\.[0-9]+\\.\\.<[0-9]+\\.[0-9]+\\.[0-9]+$"
                                 "|^(branch|revision):[A-Za-z0-9._/-]+$"
                                 "|^path:.+\\.swlib$");
    return pattern.search(text);
}

} // namespace BasicSwiftLibraryPatterns
