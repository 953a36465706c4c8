/*
 * Finds the call that the caret is typing and the library entry it names, for signature help.
 * signatureHelp cuts the text at the caret, lets openParentheses find the innermost unclosed "("
 * and the commas typed at its level, reads the callee name just before that parenthesis with
 * calleeText, and picks an entry with matchingEntry. parameterNames splits the entry's signature
 * into names, and the comma count becomes the active parameter index. activeParameterDescription
 * then searches the entry's summary for the line that documents the active name.
 */
#include "EditorServices/BasicSignatureHelp.hpp"

#include "EditorServices/BasicEditorAssistance.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace {

// One unclosed parenthesis met during the scan. A nested pair is pushed above it and takes the
// commas until it is closed and popped, so commas counts only this call's own arguments.
struct OpenParenthesis {
    std::size_t offset; // UTF-16 offset of the "("
    // Becomes the active argument index; for "f(a, b" it is 1.
    std::int64_t commas;
};

// Offsets of the open parentheses left at the end of the text, innermost last. Strings end
// only at an unescaped quote; comments at LF.
std::vector<OpenParenthesis> openParentheses(std::u16string_view text)
{
    // A ")" pops the innermost entry, so only the parentheses still open at the end of the text
    // remain.
    std::vector<OpenParenthesis> stack;
    bool inComment = false;
    bool inString = false;
    bool escapePending = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Only LF closes a comment; a lone CR leaves the scan inside it.
        if (inComment) {
            if (unit == u'\n') inComment = false;
        } else if (inString) {
            if (escapePending) {
                escapePending = false;
                // After a backslash the next unit is taken as escaped; when that unit is a lead
                // surrogate followed by its trail, both units are consumed together.
                if (U16_IS_LEAD(unit) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) ++i;
            } else if (unit == u'\\') {
                escapePending = true;
            } else if (unit == u'"') {
                inString = false;
            }
        } else if (unit == u'\'') {
            inComment = true;
        } else if (unit == u'"') {
            inString = true;
        } else if (unit == u'(') {
            stack.push_back({i, 0});
        } else if (unit == u')') {
            // A ")" with nothing open is ignored, so extra closing parentheses cannot empty the
            // stack below zero.
            if (!stack.empty()) stack.pop_back();
        } else if (unit == u',') {
            // Only the innermost open call counts the comma. For "f(g(1, 2), 3", g takes the first
            // comma and is popped at its ")", and f ends with 1 comma.
            if (!stack.empty()) ++stack.back().commas;
        }
    }
    return stack;
}

// Underscore and dot are allowed so that a qualified name such as "Library.Member" is read as one
// callee.
bool isCalleeScalar(char32_t scalar)
{
    if (scalar == U'_' || scalar == U'.') return true;
    if (BasicUnicode::isLetter(scalar) || BasicUnicode::isNumeric(scalar)) return true;
    // Combining marks and joiners belong to the letter before them.
    const auto breakClass = u_getIntPropertyValue(UChar32(scalar), UCHAR_GRAPHEME_CLUSTER_BREAK);
    return breakClass == U_GCB_EXTEND || breakClass == U_GCB_ZWJ || breakClass == U_GCB_SPACING_MARK;
}

// The run of letters, digits, "_" and "." that ends just before `end`, as UTF-8.
std::string calleeText(std::u16string_view text, std::size_t end)
{
    // Walks backwards one scalar at a time; a trail surrogate is paired with the lead before it,
    // so start moves back two units for a supplementary character.
    std::size_t start = end;
    while (start > 0) {
        std::size_t previous = start - 1;
        char32_t scalar = text[previous];
        if (U16_IS_TRAIL(text[previous]) && previous > 0 && U16_IS_LEAD(text[previous - 1])) {
            --previous;
            scalar = U16_GET_SUPPLEMENTARY(text[previous], text[start - 1]);
        } else if (U16_IS_SURROGATE(text[previous])) {
            break;
        }
        if (!isCalleeScalar(scalar)) break;
        start = previous;
    }
    // The second pass re-encodes the run as UTF-8, decoding a surrogate pair only when both of its
    // units lie before end.
    std::string result;
    for (std::size_t i = start; i < end;) {
        char32_t scalar = text[i];
        if (U16_IS_LEAD(text[i]) && i + 1 < end && U16_IS_TRAIL(text[i + 1])) {
            scalar = U16_GET_SUPPLEMENTARY(text[i], text[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        BasicUnicode::appendUTF8(result, scalar);
    }
    return result;
}

// Splits at every separator and drops empty pieces. "a..b." gives "a" and "b"; empty text gives
// nothing. The loop runs while start <= size so that the piece after the last separator is still
// checked.
std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t stop = text.find(separator, start);
        if (stop == std::string_view::npos) stop = text.size();
        if (stop > start) pieces.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return pieces;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return BasicUnicode::caseInsensitiveCompare(a, b) == 0;
}

// Removes only "(" characters, so an insert text such as "Greet(" compares equal to the callee
// "Greet".
std::string_view trimmedParentheses(std::string_view text)
{
    while (!text.empty() && text.front() == '(') text.remove_prefix(1);
    while (!text.empty() && text.back() == '(') text.remove_suffix(1);
    return text;
}

// Returns the first method entry, in the given order, that matches. A dotted callee compares its
// last two pieces with library and name of a non-source entry, so "a.TextWindow.WriteLine" matches
// through "TextWindow.WriteLine". A callee without a dot can match only a source entry, by its
// trimmed insert text. Both comparisons ignore case.
const BasicLibraryEntry* matchingEntry(const std::string& callee, const std::vector<BasicLibraryEntry>& entries)
{
    const std::vector<std::string_view> pieces = nonEmptyPieces(callee, '.');
    for (const BasicLibraryEntry& entry : entries) {
        // Only methods can head a call, so properties and events are skipped.
        if (entry.kind != "method") continue;
        if (pieces.size() >= 2) {
            if (entry.executionStatus != BasicLibraryExecutionStatus::source &&
                sameIgnoringCase(entry.library, pieces[pieces.size() - 2]) &&
                sameIgnoringCase(entry.name, pieces.back()))
                return &entry;
        } else if (entry.executionStatus == BasicLibraryExecutionStatus::source &&
                   sameIgnoringCase(trimmedParentheses(entry.insertText), callee)) {
            return &entry;
        }
    }
    return nullptr;
}

bool isBlankOrLineBreak(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Keeps the first overload, takes the text between the first "(" and the last ")", and keeps the
// first word of each comma piece. "Move(shape, x As Number) | Move(shape)" gives "shape" and "x".
std::vector<std::string> parameterNames(std::string_view signature)
{
    // Overloads are joined by "  |  " in dictionaries and by " | " in native signatures; the
    // narrower separator finds both.
    const std::size_t overloads = signature.find(" | ");
    if (overloads != std::string_view::npos) signature = signature.substr(0, overloads);
    const std::size_t open = signature.find('(');
    const std::size_t close = signature.rfind(')');
    // A signature with no parenthesised list, such as a property's, yields no names.
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open) return {};
    std::vector<std::string> names;
    for (std::string_view piece : nonEmptyPieces(signature.substr(open + 1, close - open - 1), ',')) {
        while (!piece.empty() && isBlankOrLineBreak(piece.front())) piece.remove_prefix(1);
        while (!piece.empty() && isBlankOrLineBreak(piece.back())) piece.remove_suffix(1);
        const std::vector<std::string_view> words = nonEmptyPieces(piece, ' ');
        if (!words.empty()) names.emplace_back(words.front());
    }
    return names;
}

// Summary lines, split at every newline character (LF, VT, FF, CR, NEL, LS, PS).
std::vector<std::string_view> summaryLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t breakLength = 0;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The one-byte breaks are the control codes from LF to CR; the two- and three-byte tests
        // match the UTF-8 forms of NEL, LS and PS whole.
        if (c >= 0x0A && c <= 0x0D)
            breakLength = 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            breakLength = 2;
        else if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9")
            breakLength = 3;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        // Each break ends its own line, so "a\r\nb" yields "a", "" and "b".
        lines.push_back(text.substr(start, i - start));
        i += breakLength;
        start = i;
    }
    // The text after the last break is always added, so empty text yields one empty line.
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace

// More commas than parameters, or a negative index, gives no name.
std::optional<std::string> BasicSignatureHelp::activeParameterName() const
{
    if (activeParameterIndex < 0 || activeParameterIndex >= std::int64_t(parameterNames.size())) return std::nullopt;
    return parameterNames[std::size_t(activeParameterIndex)];
}

// Trims spaces and tabs from each summary line and returns the first line that starts with
// "name:", comparing case-sensitively. The importer writes its parameter lines in this "name:
// text" form.
std::string BasicSignatureHelp::activeParameterDescription() const
{
    const std::optional<std::string> name = activeParameterName();
    if (!name) return "";
    const std::string prefix = *name + ":";
    for (std::string_view line : summaryLines(entry.summary)) {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.substr(0, prefix.size()) == prefix) return std::string(line);
    }
    return "";
}

std::optional<BasicSignatureHelp> BasicEditorAssistance::signatureHelp(std::u16string_view text,
                                                                       BasicUTF16Offset caretUTF16Offset,
                                                                       const std::vector<BasicLibraryEntry>& entries)
{
    // The caret is clamped into the text, so a caret past the end reads the whole text and a
    // negative one reads nothing.
    const auto prefixLength =
        std::size_t(std::clamp<BasicUTF16Offset>(caretUTF16Offset, 0, BasicUTF16Offset(text.size())));
    const std::u16string_view prefix = text.substr(0, prefixLength);
    const std::vector<OpenParenthesis> open = openParentheses(prefix);
    if (open.empty()) return std::nullopt;
    const OpenParenthesis call = open.back();
    // For "Shapes.Move(s, " the callee is "Shapes.Move" and the active index is 1.
    const BasicLibraryEntry* entry = matchingEntry(calleeText(prefix, call.offset), entries);
    if (entry == nullptr) return std::nullopt;
    return BasicSignatureHelp{*entry, call.commas, parameterNames(entry->signature)};
}
