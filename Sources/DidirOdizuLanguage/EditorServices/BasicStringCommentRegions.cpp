/*
 * Scans program text for string literals and comments without tokenising it. regions returns every
 * string and comment span in text order, and isInsideStringOrComment runs a three-state machine
 * over the text before the caret to decide whether it ends inside one. Both start a string at a
 * double quote and a comment at an apostrophe outside a string. In both, a backslash in a string
 * escapes the next unit, and CR or LF ends a string or a comment.
 */
#include "EditorServices/BasicStringCommentRegions.hpp"

#include <algorithm>

namespace {

constexpr char16_t quote = u'"';
constexpr char16_t apostrophe = u'\'';
constexpr char16_t backslash = u'\\';

bool isLineBreak(char16_t unit) { return unit == u'\n' || unit == u'\r'; }

} // namespace

std::vector<BasicSourceLexing::Region> BasicSourceLexing::regions(std::u16string_view text)
{
    std::vector<Region> result;
    const std::size_t count = text.size();
    std::size_t i = 0;
    while (i < count) {
        const char16_t unit = text[i];
        if (unit == quote) {
            // A backslash jumps two units, clamped to the end, so an escaped quote never closes
            // the string.
            std::size_t j = i + 1;
            while (j < count) {
                const char16_t inner = text[j];
                if (inner == backslash) {
                    j = std::min(j + 2, count);
                    continue;
                }
                if (inner == quote) {
                    ++j;
                    break;
                }
                // An unclosed string stops before the line break. For a quote, "ab" and LF at
                // offset 0, the range is {0, 3}.
                if (isLineBreak(inner)) break;
                ++j;
            }
            // A closed string's range includes both quotes.
            result.push_back({RegionKind::string, {BasicUTF16Offset(i), BasicUTF16Offset(j - i)}});
            i = j;
        } else if (unit == apostrophe) {
            // The comment range starts at the apostrophe and stops before the line break or at the
            // end of the text.
            std::size_t j = i;
            while (j < count && !isLineBreak(text[j])) ++j;
            result.push_back({RegionKind::comment, {BasicUTF16Offset(i), BasicUTF16Offset(j - i)}});
            i = j;
        } else {
            ++i;
        }
    }
    return result;
}

bool BasicSourceLexing::isInsideStringOrComment(std::u16string_view text)
{
    enum class State { outside, string, comment };
    State state = State::outside;
    const std::size_t count = text.size();
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = text[i];
        switch (state) {
        case State::outside:
            if (unit == quote)
                state = State::string;
            else if (unit == apostrophe)
                state = State::comment;
            break;
        case State::comment:
            if (isLineBreak(unit)) state = State::outside;
            break;
        case State::string:
            if (unit == backslash) {
                if (i + 1 >= count) return true; // the escape runs past the end
                ++i;
            } else if (unit == quote || isLineBreak(unit)) {
                state = State::outside;
            }
            break;
        }
    }
    // Ending in the string or the comment state means the caret is inside one.
    return state != State::outside;
}
