/*
 * Converts between character positions and byte offsets of one text. ASCII text without CR LF
 * keeps no table, because its bytes and characters coincide. Any other text keeps the sorted
 * character start offsets and answers by indexing or by binary search. The cache builds one index
 * lazily and publishes it through an atomic pointer.
 */
#include "Foundation/BasicTextCharacterIndex.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <algorithm>

namespace {
bool isBytewiseText(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) return false;
        // A CR LF pair is one character of two bytes, so it also rules out the byte-per-character
        // shortcut.
        if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return false;
    }
    return true;
}
} // namespace

BasicTextCharacterIndex::BasicTextCharacterIndex(std::string_view text) : byteSize_(text.size())
{
    if (isBytewiseText(text)) return;
    boundaries_ = BasicUnicode::characterBoundaries(text);
    if (boundaries_.empty() || boundaries_.back() != text.size()) boundaries_.push_back(text.size());
}

std::size_t BasicTextCharacterIndex::characterCount() const
{
    return isBytewise() ? byteSize_ : boundaries_.size() - 1;
}

std::size_t BasicTextCharacterIndex::byteOffset(std::size_t character) const
{
    if (isBytewise()) return std::min(character, byteSize_);
    // An index past the end clamps to the byte size: with boundaries {0, 2, 5}, character 7 gives
    // 5.
    return boundaries_[std::min(character, boundaries_.size() - 1)];
}

std::size_t BasicTextCharacterIndex::characterIndexAt(std::size_t offset) const
{
    if (isBytewise()) return std::min(offset, byteSize_);
    return static_cast<std::size_t>(std::lower_bound(boundaries_.begin(), boundaries_.end(), offset) -
                                    boundaries_.begin());
}

const BasicTextCharacterIndex& BasicTextCharacterIndexCache::get(std::string_view text) const
{
    if (const auto* existing = index_.load(std::memory_order_acquire)) return *existing;
    auto built = std::make_unique<BasicTextCharacterIndex>(text);
    const BasicTextCharacterIndex* expected = nullptr;
    // A losing thread's index is freed by unique_ptr, and `expected` now holds the winning index.
    if (index_.compare_exchange_strong(expected, built.get(), std::memory_order_acq_rel)) return *built.release();
    return *expected;
}

void BasicTextCharacterIndexCache::reset() { delete index_.exchange(nullptr, std::memory_order_acq_rel); }
