/*
 * Finds a needle in UTF-16 text by one of two paths: an exact unit-by-unit search, or a search
 * over a canonically decomposed (NFD) copy of the text. The constructor only records the text view
 * and whether the text is all ASCII or too long for ICU's 32-bit lengths. find clamps the range
 * and picks a path. The canonical path first builds an index: the decomposed text plus two
 * parallel vectors that pair each character boundary in the original with its offset in the copy.
 * It then accepts only matches that start and end on those pairs. The viewed text must outlive the
 * object, and the index is filled through mutable members from the const find.
 */
#include "EditorServices/BasicCanonicalTextSearch.hpp"

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

#include <unicode/normalizer2.h>
#include <unicode/ubrk.h>

namespace {

bool isASCII(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
}

const icu::Normalizer2* decomposition()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
    // Returns null on failure, so callers fall back to appending the text unchanged.
    return U_SUCCESS(status) ? normalizer : nullptr;
}

void appendDecomposed(std::u16string& out, std::u16string_view piece)
{
    // A single unit below U+00C0 is its own NFD form, so it is copied without calling ICU.
    if (piece.size() == 1 && piece[0] < 0xC0) {
        out.push_back(piece[0]);
        return;
    }
    const icu::Normalizer2* normalizer = decomposition();
    if (normalizer != nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString source(false, piece.data(), int32_t(piece.size()));
        const icu::UnicodeString result = normalizer->normalize(source, status);
        if (U_SUCCESS(status)) {
            out.append(result.getBuffer(), std::size_t(result.length()));
            return;
        }
    }
    // Reached when NFD is unavailable or fails; the piece is kept as it is, so that character can
    // then only match exactly.
    out.append(piece);
}

bool splitsLineBreak(std::u16string_view text, std::size_t offset)
{
    // True when offset falls between a CR and its LF. Matches that start or end there are rejected
    // because CR LF is one character. In "a\r\nb", offset 2 splits the pair; offsets 1 and 3 do
    // not.
    return offset > 0 && offset < text.size() && text[offset - 1] == u'\r' && text[offset] == u'\n';
}

} // namespace

BasicCanonicalTextSearch::BasicCanonicalTextSearch(std::u16string_view text)
    : text_(text), plain_(isASCII(text) || text.size() > std::size_t(INT32_MAX))
{
}

std::optional<BasicUTF16Range> BasicCanonicalTextSearch::find(std::u16string_view needle, BasicUTF16Offset from,
                                                              BasicUTF16Offset to) const
{
    const auto length = BasicUTF16Offset(text_.size());
    from = std::clamp<BasicUTF16Offset>(from, 0, length);
    to = std::clamp<BasicUTF16Offset>(to, 0, length);
    if (needle.empty() || from >= to) return std::nullopt;
    // With ASCII text and an ASCII needle, every unit is a character apart from CR LF, so an exact
    // unit search is enough.
    if (plain_ && isASCII(needle)) return findPlain(needle, std::size_t(from), std::size_t(to));
    // Text too long for ICU's int32 lengths is always searched plainly, so canonical equivalence
    // is not applied to it.
    if (plain_ && text_.size() > std::size_t(INT32_MAX)) return findPlain(needle, std::size_t(from), std::size_t(to));
    return findCanonical(needle, std::size_t(from), std::size_t(to));
}

std::optional<BasicUTF16Range> BasicCanonicalTextSearch::findPlain(std::u16string_view needle, std::size_t from,
                                                                   std::size_t to) const
{
    // Cutting the view at `to` keeps every match wholly inside the range. Searching again from at
    // + 1 still tries overlapping positions after a match rejected for splitting CR LF.
    const std::u16string_view window = text_.substr(0, to);
    for (std::size_t at = window.find(needle, from); at != std::u16string_view::npos;
         at = window.find(needle, at + 1)) {
        if (!splitsLineBreak(text_, at) && !splitsLineBreak(text_, at + needle.size()))
            return BasicUTF16Range{BasicUTF16Offset(at), BasicUTF16Offset(needle.size())};
    }
    return std::nullopt;
}

void BasicCanonicalTextSearch::buildIndex() const
{
    indexed_ = true;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> characters(
        ubrk_open(UBRK_CHARACTER, "", text_.data(), int32_t(text_.size()), &status), &ubrk_close);
    std::vector<std::size_t> boundaries;
    if (U_SUCCESS(status)) {
        for (int32_t at = ubrk_first(characters.get()); at != UBRK_DONE; at = ubrk_next(characters.get()))
            boundaries.push_back(std::size_t(at));
    } else {
        // If ICU cannot open a character iterator, every unit boundary counts as a character
        // boundary.
        for (std::size_t at = 0; at <= text_.size(); ++at) boundaries.push_back(at);
    }
    // Makes sure the last boundary is the text end; for empty text the list becomes [0], so no
    // character is indexed.
    if (boundaries.empty() || boundaries.back() != text_.size()) boundaries.push_back(text_.size());
    decomposed_.reserve(text_.size());
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        characterStarts_.push_back(boundaries[i]);
        decomposedStarts_.push_back(decomposed_.size());
        appendDecomposed(decomposed_, text_.substr(boundaries[i], boundaries[i + 1] - boundaries[i]));
    }
    // End sentinels: each vector gets one entry per character plus one, so a match ending at the
    // last character still finds its end offset.
    characterStarts_.push_back(text_.size());
    decomposedStarts_.push_back(decomposed_.size());
}

std::optional<BasicUTF16Range> BasicCanonicalTextSearch::findCanonical(std::u16string_view needle, std::size_t from,
                                                                       std::size_t to) const
{
    if (!indexed_) buildIndex();
    std::u16string pattern;
    appendDecomposed(pattern, needle);
    if (pattern.empty()) return std::nullopt;

    // Characters wholly inside [from, to).
    const auto first =
        std::lower_bound(characterStarts_.begin(), characterStarts_.end(), from) - characterStarts_.begin();
    const auto last =
        std::upper_bound(characterStarts_.begin(), characterStarts_.end(), to) - characterStarts_.begin() - 1;
    if (last <= first) return std::nullopt;
    const auto windowBegin = decomposed_.begin() + std::ptrdiff_t(decomposedStarts_[std::size_t(first)]);
    const auto windowEnd = decomposed_.begin() + std::ptrdiff_t(decomposedStarts_[std::size_t(last)]);

    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    for (auto at = windowBegin; at != windowEnd;) {
        const auto [matchBegin, matchEnd] = searcher(at, windowEnd);
        if (matchBegin == windowEnd) break;
        const auto startOffset = std::size_t(matchBegin - decomposed_.begin());
        const auto endOffset = std::size_t(matchEnd - decomposed_.begin());
        const auto startIt = std::lower_bound(decomposedStarts_.begin(), decomposedStarts_.end(), startOffset);
        const auto endIt = std::lower_bound(decomposedStarts_.begin(), decomposedStarts_.end(), endOffset);
        // A match must begin and end exactly on decomposed character starts. Otherwise it cuts
        // through a decomposition and the search resumes one unit later. For example, "é" (U+00E9)
        // decomposes to e + U+0301 with starts [0,2]. The needle "e" matches units 0..1, but end 1
        // is not a start, so it is rejected.
        if (startIt != decomposedStarts_.end() && *startIt == startOffset && endIt != decomposedStarts_.end() &&
            *endIt == endOffset) {
            // The same index in both vectors maps back to original offsets, so the range length is
            // in original UTF-16 units.
            const std::size_t textStart = characterStarts_[std::size_t(startIt - decomposedStarts_.begin())];
            const std::size_t textEnd = characterStarts_[std::size_t(endIt - decomposedStarts_.begin())];
            return BasicUTF16Range{BasicUTF16Offset(textStart), BasicUTF16Offset(textEnd - textStart)};
        }
        at = matchBegin + 1;
    }
    return std::nullopt;
}
