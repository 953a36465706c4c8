#include "Foundation/BasicUnicode.hpp"
#include "Foundation/BasicUserLocale.hpp"

#include <unicode/coll.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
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

struct CaseInsensitiveSearch::State {
    std::unique_ptr<icu::RuleBasedCollator> collator;
    std::unique_ptr<icu::StringSearch> search;
    icu::UnicodeString pattern;
    // Without a usable collator the search falls back to comparing full lower-case forms.
    std::string loweredPattern;
};

CaseInsensitiveSearch::CaseInsensitiveSearch(std::string_view pattern)
    : state_(std::make_unique<State>()), emptyPattern_(pattern.empty())
{
    if (emptyPattern_) return;
    state_->pattern = unicodeText(pattern);
    state_->loweredPattern = lowercased(pattern);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(basicCollationLocale(), status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    auto* ruleBased = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
    if (U_FAILURE(status) || !ruleBased) return;
    collator.release();
    state_->collator.reset(ruleBased);
    state_->collator->setStrength(icu::Collator::SECONDARY);
    // The search needs a text to start with; each question replaces it.
    state_->search = std::make_unique<icu::StringSearch>(state_->pattern, icu::UnicodeString(u" "),
                                                         state_->collator.get(), nullptr, status);
    if (U_FAILURE(status)) state_->search.reset();
}

CaseInsensitiveSearch::~CaseInsensitiveSearch() = default;

bool CaseInsensitiveSearch::isFoundIn(std::string_view text)
{
    if (emptyPattern_) return true;
    if (text.empty()) return false;
    if (!state_->search) return lowercased(text).find(state_->loweredPattern) != std::string::npos;
    UErrorCode status = U_ZERO_ERROR;
    state_->search->setText(unicodeText(text), status);
    if (U_FAILURE(status)) return lowercased(text).find(state_->loweredPattern) != std::string::npos;
    const int32_t found = state_->search->first(status);
    return U_SUCCESS(status) && found != USEARCH_DONE;
}

} // namespace BasicUnicode
