#pragma once
// Vertical guides beside the bodies of closed If, For, While and Sub blocks. Works line by
// line on block keywords, so it copes with incomplete or invalid programs.
#include <cstdint>
#include <string_view>
#include <vector>

struct BasicIndentGuide {
    std::int64_t column = 0; // indentation column (from 0) where the guide stands
    std::int64_t startLine = 0; // 1-based: first line after the block's opening line
    std::int64_t endLine = 0; // 1-based: the block's closing line
    friend bool operator==(const BasicIndentGuide&, const BasicIndentGuide&) = default;
};

struct BasicBlockStructure {
    // Guides of every closed block, sorted by start line, then column. The text is the
    // editor's UTF-16 document; lines are split at LF (one trailing CR per line ignored).
    static std::vector<BasicIndentGuide> indentGuides(std::u16string_view utf16Text, std::int64_t tabWidth);
};
