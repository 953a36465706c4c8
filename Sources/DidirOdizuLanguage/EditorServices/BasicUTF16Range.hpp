#pragma once
// Positions exchanged with the code editor count UTF-16 code units of the document text
// (a character outside the Basic Multilingual Plane counts as two units). The editor hands
// its text over as UTF-16 (std::u16string_view), so offsets index that view directly.
#include <cstddef>
#include <limits>

using BasicUTF16Offset = std::ptrdiff_t;

// Location used by the editor for "no position".
inline constexpr BasicUTF16Offset BasicUTF16NotFound = std::numeric_limits<BasicUTF16Offset>::max();

struct BasicUTF16Range {
    BasicUTF16Offset location = 0;
    BasicUTF16Offset length = 0;

    constexpr BasicUTF16Offset end() const { return location + length; }
    friend constexpr bool operator==(const BasicUTF16Range&, const BasicUTF16Range&) = default;
};
