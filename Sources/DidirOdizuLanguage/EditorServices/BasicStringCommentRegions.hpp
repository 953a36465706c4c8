#pragma once
// Finds the string literals and comments of program text without tokenising it.
#include "EditorServices/BasicUTF16Range.hpp"

#include <string_view>
#include <vector>

struct BasicSourceLexing {
    enum class RegionKind { string, comment };

    struct Region {
        RegionKind kind = RegionKind::string;
        BasicUTF16Range range;
        friend bool operator==(const Region&, const Region&) = default;
    };

    // Every string and comment of the text, in text order; ranges in UTF-16 units.
    static std::vector<Region> regions(std::u16string_view utf16Text);

    // True when the end of `textBeforeCaret` lies inside an unfinished string or comment.
    static bool isInsideStringOrComment(std::u16string_view textBeforeCaret);
};
