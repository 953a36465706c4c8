#pragma once
// Multi-caret editing for the code editor: keeps its selections in a normal form, selects
// occurrences, adds carets, splits selections into lines, toggles line comments and maps
// carets through edits. Pure functions; every position and length counts UTF-16 units.
#include "EditorServices/BasicUTF16Range.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BasicEditorEditingSupport {
    struct TextEdit {
        BasicUTF16Range range; // in the text before any edit of the batch
        std::u16string replacement;
        friend bool operator==(const TextEdit&, const TextEdit&) = default;
    };

    struct TextChangeResult {
        std::u16string text;
        std::vector<BasicUTF16Range> selections; // in the new text
        friend bool operator==(const TextChangeResult&, const TextChangeResult&) = default;
    };

    // Drops not-found selections, clamps into the text, sorts and merges; never empty.
    static std::vector<BasicUTF16Range> normalized(std::vector<BasicUTF16Range> selections,
                                                   BasicUTF16Offset sourceLength);

    // The run of word characters (ASCII letters, digits, '_') at or just before the offset.
    static BasicUTF16Range wordRange(std::u16string_view text, BasicUTF16Offset utf16Offset);

    static std::vector<BasicUTF16Range> selectNextOccurrence(std::u16string_view text,
                                                             const std::vector<BasicUTF16Range>& selections);
    static std::vector<BasicUTF16Range> selectAllOccurrences(std::u16string_view text,
                                                             const std::vector<BasicUTF16Range>& selections);

    // Moves a completion list's selection by +1 or -1 without wrapping.
    static std::optional<std::int64_t> completionSelectionIndex(std::int64_t currentIndex, std::int64_t direction,
                                                                std::int64_t candidateCount);

    // Adds a caret on the line above (-1) or below (+1) each selection's end.
    static std::vector<BasicUTF16Range>
    addCursor(std::u16string_view text, const std::vector<BasicUTF16Range>& selections, std::int64_t lineOffset);
    static std::vector<BasicUTF16Range> addCursor(BasicUTF16Offset at, std::u16string_view text,
                                                  const std::vector<BasicUTF16Range>& selections);

    static std::vector<BasicUTF16Range> splitSelectionsIntoLines(std::u16string_view text,
                                                                 const std::vector<BasicUTF16Range>& selections);

    static TextChangeResult toggleLineComments(std::u16string_view text,
                                               const std::vector<BasicUTF16Range>& selections);

    // Applies non-overlapping edits given in the original text's positions. Ranges are
    // clamped into the text; an edit overlapping one later in the text is skipped.
    static std::u16string applying(const std::vector<TextEdit>& edits, std::u16string_view text);

    // One new offset per caret, in the given order.
    static std::vector<BasicUTF16Offset> adjustingCaretLocations(const std::vector<BasicUTF16Offset>& carets,
                                                                 const std::vector<TextEdit>& edits,
                                                                 BasicUTF16Offset sourceLength);
};
