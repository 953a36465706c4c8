#pragma once
// Case-sensitive search over UTF-16 text that treats canonically equivalent sequences as
// equal ("é" matches "e" + U+0301). Matches start and end on character boundaries, so a
// needle never matches part of a character. Built once per text; searches reuse the index.
#include "EditorServices/BasicUTF16Range.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BasicCanonicalTextSearch {
public:
    explicit BasicCanonicalTextSearch(std::u16string_view text);

    // The first match of `needle` lying wholly within [from, to) of the text.
    std::optional<BasicUTF16Range> find(std::u16string_view needle, BasicUTF16Offset from, BasicUTF16Offset to) const;

private:
    void buildIndex() const;
    std::optional<BasicUTF16Range> findPlain(std::u16string_view needle, std::size_t from, std::size_t to) const;
    std::optional<BasicUTF16Range> findCanonical(std::u16string_view needle, std::size_t from, std::size_t to) const;

    std::u16string_view text_;
    bool plain_ = true; // ASCII text: every unit is a character except the LF of CR LF

    // Canonical index (built on the first search of non-plain text): the decomposed text,
    // the text offset of every character start and its offset in the decomposed text.
    mutable bool indexed_ = false;
    mutable std::u16string decomposed_;
    mutable std::vector<std::size_t> characterStarts_;
    mutable std::vector<std::size_t> decomposedStarts_;
};
