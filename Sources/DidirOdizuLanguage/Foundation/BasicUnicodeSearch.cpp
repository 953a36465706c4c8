#include "Foundation/BasicICUi18n.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <unicode/unistr.h>

#include <climits>

namespace BasicUnicode {

namespace {
icu::UnicodeString unicodeText(std::string_view text)
{
    constexpr std::size_t largest = static_cast<std::size_t>(INT32_MAX);
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(std::min(text.size(), largest))));
}
} // namespace

// The search points into the collator, the pattern and the searched text, so it is declared
// last and closed first.
struct CaseInsensitiveSearch::State {
    BasicICUi18n::Owned<UCollator> collator;
    icu::UnicodeString pattern;
    icu::UnicodeString text;
    BasicICUi18n::Owned<UStringSearch> search;
    // Without a usable collator the search falls back to comparing full lower-case forms.
    std::string loweredPattern;
};

CaseInsensitiveSearch::CaseInsensitiveSearch(std::string_view pattern)
    : state_(std::make_unique<State>()), emptyPattern_(pattern.empty())
{
    if (emptyPattern_) return;
    state_->pattern = unicodeText(pattern);
    state_->loweredPattern = lowercased(pattern);
    state_->collator = BasicICUi18n::openUserCollator();
    if (!state_->collator) return;
    const BasicICUi18nFunctions& i18n = *BasicICUi18n::functions();
    i18n.ucolSetStrength(state_->collator.get(), UCOL_SECONDARY);
    // The search needs a text to start with; each question replaces it.
    state_->text = icu::UnicodeString(u" ");
    UErrorCode status = U_ZERO_ERROR;
    state_->search.reset(i18n.usearchOpenFromCollator(state_->pattern.getBuffer(), state_->pattern.length(),
                                                      state_->text.getBuffer(), state_->text.length(),
                                                      state_->collator.get(), nullptr, &status));
    if (U_FAILURE(status)) state_->search.reset();
}

CaseInsensitiveSearch::~CaseInsensitiveSearch() = default;

bool CaseInsensitiveSearch::isFoundIn(std::string_view text)
{
    if (emptyPattern_) return true;
    if (text.empty()) return false;
    if (!state_->search) return lowercased(text).find(state_->loweredPattern) != std::string::npos;
    const BasicICUi18nFunctions& i18n = *BasicICUi18n::functions();
    UErrorCode status = U_ZERO_ERROR;
    state_->text = unicodeText(text);
    i18n.usearchSetText(state_->search.get(), state_->text.getBuffer(), state_->text.length(), &status);
    if (U_FAILURE(status)) return lowercased(text).find(state_->loweredPattern) != std::string::npos;
    const int32_t found = i18n.usearchFirst(state_->search.get(), &status);
    return U_SUCCESS(status) && found != USEARCH_DONE;
}

} // namespace BasicUnicode
