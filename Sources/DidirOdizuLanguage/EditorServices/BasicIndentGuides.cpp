/*
 * Computes indent guides by classifying each line by its first identifier and pairing openers with
 * closers on a stack. Only a closer of the same kind as the innermost open block pops it. A
 * mismatched closer is ignored, and openers never closed produce no guide. A guide's column comes
 * from the first body line's indentation, pushed one tab width right when that line is not
 * indented past its opener. Else and ElseIf lines are skipped when looking for that body line.
 */
#include "EditorServices/BasicIndentGuides.hpp"

#include <algorithm>
#include <string>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace {

enum class BlockKind { conditional, forLoop, whileLoop, subroutine };

struct OpenBlock {
    BlockKind kind;
    std::size_t lineIndex;
    std::int64_t indentation;
};

// Keyword class of a line's first identifier.
enum class LineWord { none, other, elseWord, opener, closer };

struct LineInfo {
    LineWord word = LineWord::none;
    BlockKind kind = BlockKind::conditional; // for openers and closers
    std::int64_t indentation = 0;
};

// True when `unit` continues the character before it (combining marks, joiners), so that
// character is no longer a plain ASCII one.
bool extendsPreviousCharacter(std::u16string_view line, std::size_t index)
{
    // ASCII units never extend a character. A valid surrogate pair is joined into one scalar
    // before the grapheme-cluster-break lookup; a lone surrogate is looked up as it is.
    if (index >= line.size() || line[index] < 0x80) return false;
    UChar32 scalar = line[index];
    if (U16_IS_LEAD(line[index]) && index + 1 < line.size() && U16_IS_TRAIL(line[index + 1]))
        scalar = U16_GET_SUPPLEMENTARY(line[index], line[index + 1]);
    const auto breakClass = u_getIntPropertyValue(scalar, UCHAR_GRAPHEME_CLUSTER_BREAK);
    return breakClass == U_GCB_EXTEND || breakClass == U_GCB_ZWJ || breakClass == U_GCB_SPACING_MARK;
}

std::int64_t indentationColumns(std::u16string_view line, std::int64_t tabWidth)
{
    std::int64_t columns = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t unit = line[i];
        // A space or tab followed by a combining mark forms a visible character, so indentation
        // stops before it.
        if ((unit != u' ' && unit != u'\t') || extendsPreviousCharacter(line, i + 1)) break;
        // A tab moves to the next multiple of tabWidth: with width 4, " \t" gives 1 and then 4.
        columns = unit == u' ' ? columns + 1 : columns + (tabWidth - columns % tabWidth);
    }
    return columns;
}

bool isASCIILetterOrUnderscore(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || unit == u'_';
}

// The lower-cased first identifier; a character that only starts with an ASCII letter
// (a letter with a combining mark) still counts, but then the word matches no keyword.
std::string firstIdentifier(std::u16string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    std::string word;
    while (i < line.size()) {
        const char16_t unit = line[i];
        const bool digit = unit >= u'0' && unit <= u'9';
        // Digits count only after the first character, so "2if" gives an empty word.
        if (!isASCIILetterOrUnderscore(unit) && !(digit && !word.empty())) break;
        word.push_back(static_cast<char>(unit >= u'A' && unit <= u'Z' ? unit + 32 : unit));
        ++i;
        if (extendsPreviousCharacter(line, i)) {
            // The marker byte is in no keyword, so "i" with a combining mark followed by "f" never
            // equals "if". All extending units are then skipped, two at a time over a surrogate
            // pair.
            word.push_back('\x01');
            while (extendsPreviousCharacter(line, i)) i += U16_IS_LEAD(line[i]) ? 2 : 1;
        }
    }
    return word;
}

LineInfo classify(std::u16string_view line, std::int64_t tabWidth)
{
    struct Keyword {
        std::string_view opener;
        std::string_view closer;
        BlockKind kind;
    };
    static constexpr Keyword keywords[] = {
        {"if", "endif", BlockKind::conditional},
        {"for", "endfor", BlockKind::forLoop},
        {"while", "endwhile", BlockKind::whileLoop},
        {"sub", "endsub", BlockKind::subroutine},
    };
    LineInfo info;
    const std::string word = firstIdentifier(line);
    // A line with no leading identifier (blank, or starting with punctuation or a digit) keeps
    // word none and indentation 0.
    if (word.empty()) return info;
    info.indentation = indentationColumns(line, tabWidth);
    info.word = LineWord::other;
    if (word == "else" || word == "elseif") {
        info.word = LineWord::elseWord;
        return info;
    }
    // No break is needed: the keyword words are distinct, so at most one matches.
    for (const Keyword& keyword : keywords) {
        if (word == keyword.opener) {
            info.word = LineWord::opener;
            info.kind = keyword.kind;
        } else if (word == keyword.closer) {
            info.word = LineWord::closer;
            info.kind = keyword.kind;
        }
    }
    return info;
}

std::vector<LineInfo> classifyLines(std::u16string_view text, std::int64_t tabWidth)
{
    std::vector<LineInfo> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t lineFeed = text.find(u'\n', start);
        std::u16string_view line =
            text.substr(start, lineFeed == std::u16string_view::npos ? text.npos : lineFeed - start);
        // Only one CR right before the LF, or at the end of the last line, is dropped; text ending
        // in LF yields a final empty line.
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        lines.push_back(classify(line, tabWidth));
        if (lineFeed == std::u16string_view::npos) break;
        start = lineFeed + 1;
    }
    return lines;
}

} // namespace

std::vector<BasicIndentGuide> BasicBlockStructure::indentGuides(std::u16string_view text, std::int64_t tabWidth)
{
    // The tab width is clamped to 1..8, so zero or a negative width cannot reach the modulo in
    // indentationColumns.
    const std::int64_t width = std::clamp<std::int64_t>(tabWidth, 1, 8);
    const std::vector<LineInfo> lines = classifyLines(text, width);

    // nextBodyLine[j]: the first line after j whose identifier exists and is not Else/ElseIf.
    std::vector<std::size_t> nextBodyLine(lines.size() + 1, lines.size());
    for (std::size_t j = lines.size(); j-- > 1;) {
        const bool isBody = lines[j].word != LineWord::none && lines[j].word != LineWord::elseWord;
        nextBodyLine[j - 1] = isBody ? j : nextBodyLine[j];
    }

    std::vector<OpenBlock> open;
    std::vector<BasicIndentGuide> guides;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const LineInfo& line = lines[j];
        if (line.word == LineWord::opener) {
            open.push_back({line.kind, j, line.indentation});
            continue;
        }
        if (line.word != LineWord::closer || open.empty() || open.back().kind != line.kind) continue;
        const OpenBlock top = open.back();
        open.pop_back();
        const std::size_t body = nextBodyLine[top.lineIndex];
        // A body line at or after the closer means the block has no body, so it gets no guide.
        if (body >= j) continue;
        std::int64_t column = lines[body].indentation;
        if (column <= top.indentation) column = top.indentation + width;
        guides.push_back({column, std::int64_t(top.lineIndex) + 2, std::int64_t(j) + 1});
    }
    // Guides are produced in closing order, so they are re-sorted by start line and then column;
    // stable sorting keeps closing order for equal pairs.
    std::stable_sort(guides.begin(), guides.end(), [](const BasicIndentGuide& a, const BasicIndentGuide& b) {
        return a.startLine != b.startLine ? a.startLine < b.startLine : a.column < b.column;
    });
    return guides;
}
