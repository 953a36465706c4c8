/*
 * Implements multi-caret editing on UTF-16 text, where selections are ranges of code units. Nearly
 * every operation first passes the selections through normalized, which clamps, sorts and merges
 * them and keeps at least one range, and it normalizes again before returning. The line helpers
 * split the text at five line-terminator units and treat CR followed by LF as one terminator.
 * Occurrence search is delegated to BasicCanonicalTextSearch. Comment toggling builds edits,
 * applies them with applying and maps the selections through the same edits, so carets stay beside
 * the text they were on.
 */
#include "EditorServices/BasicMultiCursorEditing.hpp"

#include "EditorServices/BasicCanonicalTextSearch.hpp"

#include <algorithm>
#include <cstdint>

#include <unicode/uchar.h>

namespace {

using Range = BasicUTF16Range;
using Offset = BasicUTF16Offset;

Offset lengthOf(std::u16string_view text) { return Offset(text.size()); }

// Only ASCII letters, digits and underscore form words; any other unit, including non-ASCII
// letters, ends a word.
bool isWordUnit(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
        unit == u'_';
}

bool isLineTerminator(char16_t unit)
{
    return unit == u'\n' || unit == u'\r' || unit == 0x0085 || unit == 0x2028 || unit == 0x2029;
}

struct Line {
    Offset start = 0;
    Offset end = 0; // after its terminator
    Offset contentEnd = 0; // end without trailing CR and LF units
};

// The line containing `position` (clamped into the text).
Line lineAt(std::u16string_view text, Offset position)
{
    const Offset length = lengthOf(text);
    Offset at = std::clamp<Offset>(position, 0, length);
    // A position between CR and LF belongs to the line that the CR ends, so it moves back onto the
    // CR. For example, in "a\r\nb" position 2 is treated as 1, which gives start 0, end 3 and
    // contentEnd 1.
    if (at > 0 && at < length && text[std::size_t(at)] == u'\n' && text[std::size_t(at - 1)] == u'\r') --at;
    Line line;
    line.start = at;
    while (line.start > 0 && !isLineTerminator(text[std::size_t(line.start - 1)])) --line.start;
    Offset end = at;
    while (end < length && !isLineTerminator(text[std::size_t(end)])) ++end;
    // A last line with no terminator keeps end equal to the text length.
    if (end < length) {
        const bool crlf = text[std::size_t(end)] == u'\r' && end + 1 < length && text[std::size_t(end + 1)] == u'\n';
        end += crlf ? 2 : 1;
    }
    line.end = end;
    line.contentEnd = end;
    // Only CR and LF are stripped, so a line ended by NEL, U+2028 or U+2029 keeps that unit before
    // contentEnd.
    while (line.contentEnd > line.start &&
           (text[std::size_t(line.contentEnd - 1)] == u'\n' || text[std::size_t(line.contentEnd - 1)] == u'\r'))
        --line.contentEnd;
    return line;
}

// Lines from the line of `first` to the line of `last`, each once.
std::vector<Line> linesBetween(std::u16string_view text, Offset first, Offset last)
{
    std::vector<Line> lines;
    Line line = lineAt(text, first);
    const Offset lastStart = lineAt(text, last).start;
    while (true) {
        lines.push_back(line);
        // Stops once the line of last is reached. An empty line at the very end of the text (start
        // equal to end) also stops the walk, because stepping from its end would find the same
        // line again.
        if (line.start >= lastStart || line.end <= line.start || line.end > lengthOf(text)) break;
        line = lineAt(text, line.end);
    }
    return lines;
}

// Only spaces and tabs count as indentation here, while isBlank uses the Unicode White_Space
// property.
Offset afterIndentation(std::u16string_view text, const Line& line)
{
    Offset at = line.start;
    while (at < line.contentEnd && (text[std::size_t(at)] == u' ' || text[std::size_t(at)] == u'\t')) ++at;
    return at;
}

bool isBlank(std::u16string_view text, const Line& line)
{
    for (Offset at = line.start; at < line.contentEnd; ++at) {
        if (!u_hasBinaryProperty(text[std::size_t(at)], UCHAR_WHITE_SPACE)) return false;
    }
    return true;
}

// A line counts as commented when its first unit after indentation is the apostrophe that
// toggleLineComments inserts.
bool isCommented(std::u16string_view text, const Line& line)
{
    const Offset marker = afterIndentation(text, line);
    return marker < line.contentEnd && text[std::size_t(marker)] == u'\'';
}

std::u16string_view slice(std::u16string_view text, const Range& range)
{
    return text.substr(std::size_t(range.location), std::size_t(range.length));
}

// `selections` is in normal form: sorted by location, then length.
bool contains(const std::vector<Range>& selections, const Range& range)
{
    return std::binary_search(selections.begin(), selections.end(), range, [](const Range& a, const Range& b) {
        return a.location != b.location ? a.location < b.location : a.length < b.length;
    });
}

std::vector<BasicEditorEditingSupport::TextEdit>
sortedByLocation(std::vector<BasicEditorEditingSupport::TextEdit> edits)
{
    std::stable_sort(edits.begin(), edits.end(),
                     [](const auto& a, const auto& b) { return a.range.location < b.range.location; });
    return edits;
}

// Maps one end of a selection through edits sorted by location.
Offset mapSelectionEnd(Offset position, bool isStart, const std::vector<BasicEditorEditingSupport::TextEdit>& edits)
{
    Offset shift = 0;
    for (const auto& edit : edits) {
        const Offset editStart = edit.range.location;
        const Offset editEnd = edit.range.end();
        const auto replacementLength = Offset(edit.replacement.size());
        if (editStart > position) break;
        // An insertion exactly at position leaves a start before the inserted text but moves an
        // end past it, so the selection grows to cover it. For example, a caret at 4 with "' "
        // inserted at 4 becomes the range 4..6.
        if (edit.range.length == 0 && editStart == position) {
            if (!isStart) shift += replacementLength;
            continue;
        }
        if (editEnd <= position) {
            shift += replacementLength - edit.range.length;
            continue;
        }
        // A position at the start of a replaced range or inside it collapses onto the replacement:
        // a start goes to the replacement's beginning, an end goes to its end.
        return isStart ? editStart + shift : editStart + shift + replacementLength;
    }
    return position + shift;
}

} // namespace

// Drops ranges located at BasicUTF16NotFound and clamps the rest into the text (a negative length
// becomes 0). It then sorts by location and length, removes exact duplicates, merges non-empty
// ranges that overlap or touch, and drops carets strictly inside a non-empty range. For example,
// {2,3}, {4,4} and {5,0} become {2,6}.
std::vector<Range> BasicEditorEditingSupport::normalized(std::vector<Range> selections, Offset sourceLength)
{
    const Offset length = std::max<Offset>(0, sourceLength);
    std::vector<Range> clamped;
    clamped.reserve(selections.size());
    for (const Range& selection : selections) {
        if (selection.location == BasicUTF16NotFound) continue;
        const Offset location = std::clamp<Offset>(selection.location, 0, length);
        clamped.push_back({location, std::clamp<Offset>(selection.length, 0, length - location)});
    }
    std::stable_sort(clamped.begin(), clamped.end(), [](const Range& a, const Range& b) {
        return a.location != b.location ? a.location < b.location : a.length < b.length;
    });
    std::vector<Range> result;
    for (const Range& selection : clamped) {
        if (!result.empty()) {
            Range& last = result.back();
            if (selection == last) continue;
            if (last.length > 0 && selection.length > 0 && selection.location <= last.end()) {
                last.length = std::max(last.end(), selection.end()) - last.location;
                continue;
            }
            if (last.length > 0 && selection.length == 0 && selection.location > last.location &&
                selection.location < last.end())
                continue;
        }
        result.push_back(selection);
    }
    // Callers rely on there being at least one range; the occurrence functions read back() without
    // checking.
    if (result.empty()) result.push_back({0, 0});
    return result;
}

// Prefers the word starting at the offset, else the word that ends just before it. For example, in
// "ab cd" offset 2 gives {0,2}. Between two non-word units it returns an empty range at the
// clamped offset.
Range BasicEditorEditingSupport::wordRange(std::u16string_view text, Offset offset)
{
    if (text.empty()) return {0, 0};
    const Offset length = lengthOf(text);
    const Offset p = std::clamp<Offset>(offset, 0, length);
    Offset anchor;
    if (p < length && isWordUnit(text[std::size_t(p)]))
        anchor = p;
    else if (p > 0 && isWordUnit(text[std::size_t(p - 1)]))
        anchor = p - 1;
    else
        return {p, 0};
    Offset start = anchor;
    while (start > 0 && isWordUnit(text[std::size_t(start - 1)])) --start;
    Offset end = anchor + 1;
    while (end < length && isWordUnit(text[std::size_t(end)])) ++end;
    return {start, end - start};
}

std::vector<Range> BasicEditorEditingSupport::selectNextOccurrence(std::u16string_view text,
                                                                   const std::vector<Range>& selections)
{
    // "Last" is the range that sorts last, not the one added last. When it is a caret, all
    // selections are replaced by the single word around it, if there is one.
    std::vector<Range> current = normalized(selections, lengthOf(text));
    const Range last = current.back();
    if (last.length == 0) {
        const Range word = wordRange(text, last.location);
        return word.length == 0 ? current : std::vector<Range>{word};
    }
    const std::u16string_view needle = slice(text, last);
    const BasicCanonicalTextSearch search(text);
    // Skips matches that are already selected by resuming at their end, and gives up on an empty
    // match.
    const auto findNew = [&](Offset from, Offset to) -> std::optional<Range> {
        while (from < to) {
            const std::optional<Range> match = search.find(needle, from, to);
            if (!match || match->length == 0) return std::nullopt;
            if (!contains(current, *match)) return match;
            from = match->end();
        }
        return std::nullopt;
    };
    // Searches after the last selection first, then wraps to the text's start. The wrapped search
    // may find the last selection itself, but contains rejects it.
    std::optional<Range> found = findNew(last.end(), lengthOf(text));
    if (!found) found = findNew(0, last.end());
    if (!found) return current;
    current.push_back(*found);
    return normalized(std::move(current), lengthOf(text));
}

std::vector<Range> BasicEditorEditingSupport::selectAllOccurrences(std::u16string_view text,
                                                                   const std::vector<Range>& selections)
{
    // Replaces all selections with the matches of the last range's text, or of the word at a
    // caret, searching from the text's start. When nothing is found, the normalized selections
    // come back.
    const std::vector<Range> current = normalized(selections, lengthOf(text));
    Range target = current.back();
    if (target.length == 0) target = wordRange(text, target.location);
    if (target.length == 0) return current;
    const std::u16string_view needle = slice(text, target);
    const BasicCanonicalTextSearch search(text);
    std::vector<Range> matches;
    Offset from = 0;
    while (from <= lengthOf(text) - Offset(needle.size())) {
        const std::optional<Range> match = search.find(needle, from, lengthOf(text));
        if (!match || match->length == 0) break;
        matches.push_back(*match);
        // Resuming at the end of each match keeps matches from overlapping.
        from = match->end();
    }
    return matches.empty() ? current : normalized(std::move(matches), lengthOf(text));
}

// Moves one step and clamps into 0..count-1 without wrapping. For example, index 4 of 5 with +1
// stays 4, and index -1 with +1 gives 0. Clamping currentIndex first keeps the addition from
// overflowing.
std::optional<std::int64_t> BasicEditorEditingSupport::completionSelectionIndex(std::int64_t currentIndex,
                                                                                std::int64_t direction,
                                                                                std::int64_t candidateCount)
{
    if (candidateCount < 1 || (direction != 1 && direction != -1)) return std::nullopt;
    const std::int64_t next = std::clamp<std::int64_t>(currentIndex, INT64_MIN + 1, INT64_MAX - 1) + direction;
    return std::clamp<std::int64_t>(next, 0, candidateCount - 1);
}

// For each selection, adds a caret on the line above or below at the column of the selection's
// end, capped at that line's content end. For example, column 7 onto a line of 3 units gives
// column 3.
std::vector<Range> BasicEditorEditingSupport::addCursor(std::u16string_view text, const std::vector<Range>& selections,
                                                        std::int64_t lineOffset)
{
    const Offset length = lengthOf(text);
    std::vector<Range> current = normalized(selections, length);
    if (lineOffset != -1 && lineOffset != 1) return current;
    std::vector<Range> result = current;
    for (const Range& selection : current) {
        const Offset end = std::min(selection.end(), length);
        const Line line = lineAt(text, end);
        const Offset column = end - line.start;
        Line target;
        if (lineOffset == -1) {
            if (line.start == 0) continue;
            target = lineAt(text, line.start - 1);
        } else {
            // A line whose end reaches the text's end has no next line here; this includes the
            // line before the empty line after a final terminator.
            if (line.end >= length) continue;
            target = lineAt(text, line.end);
        }
        result.push_back({std::min(target.contentEnd, target.start + column), 0});
    }
    return normalized(std::move(result), length);
}

// Adds one caret at the offset clamped into the text, keeping the existing selections.
std::vector<Range> BasicEditorEditingSupport::addCursor(Offset at, std::u16string_view text,
                                                        const std::vector<Range>& selections)
{
    const Offset length = lengthOf(text);
    std::vector<Range> result = normalized(selections, length);
    result.push_back({std::clamp<Offset>(at, 0, length), 0});
    return normalized(std::move(result), length);
}

// Cuts each non-empty selection into one range per line, each stopping at its line's content end
// so terminators are left out. Carets are dropped; when only carets exist, the normalized
// selections come back.
std::vector<Range> BasicEditorEditingSupport::splitSelectionsIntoLines(std::u16string_view text,
                                                                       const std::vector<Range>& selections)
{
    const std::vector<Range> current = normalized(selections, lengthOf(text));
    std::vector<Range> pieces;
    for (const Range& selection : current) {
        if (selection.length == 0) continue;
        const Offset start = selection.location;
        const Offset end = selection.end();
        // end - 1 keeps a selection that ends right after a terminator off the next line. For
        // example, in "ab\ncd" the range {0,3} gives only {0,2}.
        const std::vector<Line> lines = linesBetween(text, start, std::max(start, end - 1));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            Offset pieceStart = i == 0 ? start : line.start;
            Offset pieceEnd = i + 1 == lines.size() ? end : line.contentEnd;
            pieceStart = std::min(pieceStart, line.contentEnd);
            pieceEnd = std::max(pieceStart, std::min(pieceEnd, line.contentEnd));
            pieces.push_back({pieceStart, pieceEnd - pieceStart});
        }
    }
    return pieces.empty() ? current : normalized(std::move(pieces), lengthOf(text));
}

// Collects each touched line once. If every non-blank touched line is commented, it removes the
// markers; otherwise it inserts "' " after the indentation of every touched line without a marker,
// blank lines included.
BasicEditorEditingSupport::TextChangeResult
BasicEditorEditingSupport::toggleLineComments(std::u16string_view text, const std::vector<Range>& selections)
{
    const std::vector<Range> current = normalized(selections, lengthOf(text));

    std::vector<Line> touched;
    for (const Range& selection : current) {
        // For a selection, the last unit it covers decides its final line; a caret uses its own
        // position.
        const Offset last = std::max(selection.location, selection.end() - 1);
        // Many carets on one line: that line is already known.
        if (!touched.empty() && last < touched.back().end && selection.location >= touched.back().start) continue;
        for (const Line& line : linesBetween(text, selection.location, last)) {
            // Selections come sorted, so lines arrive in order and repeats are adjacent.
            if (touched.empty() || touched.back().start < line.start) touched.push_back(line);
        }
    }

    bool anyContent = false;
    bool allCommented = true;
    for (const Line& line : touched) {
        if (isBlank(text, line)) continue;
        anyContent = true;
        allCommented = allCommented && isCommented(text, line);
    }
    // When only blank lines are touched, anyContent stays false and the lines get commented.
    const bool uncommenting = anyContent && allCommented;

    std::vector<TextEdit> edits;
    for (const Line& line : touched) {
        const Offset marker = afterIndentation(text, line);
        const bool hasMarker = marker < line.contentEnd && text[std::size_t(marker)] == u'\'';
        if (!uncommenting) {
            if (!hasMarker) edits.push_back({{marker, 0}, u"' "});
        } else if (hasMarker) {
            const bool blankFollows = marker + 1 < line.contentEnd && text[std::size_t(marker + 1)] == u' ';
            // Removal deletes the apostrophe and at most one space after it.
            edits.push_back({{marker, blankFollows ? 2 : 1}, u""});
        }
    }

    TextChangeResult result;
    // The edits are applied to the original text, while the selections are mapped through the same
    // edits sorted by location and normalized against the new length.
    result.text = applying(edits, text);
    const std::vector<TextEdit> ordered = sortedByLocation(edits);
    std::vector<Range> mapped;
    for (const Range& selection : current) {
        const Offset start = std::max<Offset>(0, mapSelectionEnd(selection.location, true, ordered));
        const Offset end = std::max<Offset>(0, mapSelectionEnd(selection.end(), false, ordered));
        mapped.push_back({start, std::max<Offset>(0, end - start)});
    }
    result.selections = normalized(std::move(mapped), Offset(result.text.size()));
    return result;
}

// Applies edits from right to left so that earlier offsets stay valid, and skips any edit that
// reaches past the start of one already applied. For example, with {5,2} and {3,3}, the second
// ends at 6 and is skipped. Insertions at one location keep input order, so each later one lands
// before the earlier ones.
std::u16string BasicEditorEditingSupport::applying(const std::vector<TextEdit>& edits, std::u16string_view text)
{
    std::vector<TextEdit> ordered = edits;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TextEdit& a, const TextEdit& b) { return a.range.location > b.range.location; });
    std::u16string result(text);
    const Offset length = lengthOf(text);
    Offset appliedStart = length; // start of the edit applied last (the leftmost so far)
    bool first = true;
    for (const TextEdit& edit : ordered) {
        // Clamp both ends into the text (without overflow on huge values).
        const Offset location = edit.range.location;
        const Offset count = std::max<Offset>(0, edit.range.length);
        const Offset start = std::clamp<Offset>(location, 0, length);
        Offset end = length;
        // The branches avoid computing location + count when it could overflow; an end past the
        // text becomes the length.
        if (location < 0)
            end = std::clamp<Offset>(location + count, 0, length);
        else if (location < length && count < length - location)
            end = location + count;
        if (!first && end > appliedStart) continue; // overlaps an edit already applied
        result.replace(std::size_t(start), std::size_t(end - start), edit.replacement);
        appliedStart = start;
        first = false;
    }
    return result;
}

// Shifts each caret by the length change of the edits that end before it. A caret at an edit's
// start or end, or inside it, moves to just after the replacement. Carets no edit reaches are
// capped at sourceLength, and every result is at least 0.
std::vector<Offset> BasicEditorEditingSupport::adjustingCaretLocations(const std::vector<Offset>& carets,
                                                                       const std::vector<TextEdit>& edits,
                                                                       Offset sourceLength)
{
    const std::vector<TextEdit> ordered = sortedByLocation(edits);
    std::vector<Offset> result;
    result.reserve(carets.size());
    for (const Offset caret : carets) {
        Offset shift = 0;
        std::optional<Offset> moved;
        for (const TextEdit& edit : ordered) {
            if (edit.range.location > caret) break;
            if (edit.range.end() < caret) {
                shift += Offset(edit.replacement.size()) - edit.range.length;
                continue;
            }
            moved = edit.range.location + shift + Offset(edit.replacement.size());
            break;
        }
        const Offset adjusted = moved ? *moved : std::min(sourceLength, caret + shift);
        result.push_back(std::max<Offset>(0, adjusted));
    }
    return result;
}
