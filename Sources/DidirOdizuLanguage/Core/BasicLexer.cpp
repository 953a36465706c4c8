/*
 * Splits normalised source text into tokens one user-perceived character at a time, using a
 * grapheme cursor to find where each character ends. lex() drives a loop that skips blanks and
 * comments, emits newline tokens, and hands strings, numbers, identifiers and symbols to scanners
 * that move index_, line_ and column_ themselves. advanceTo adds one column per character, and
 * only line feeds move to a new line and reset the column. A finished token list ends with one eof
 * token.
 */
#include "Core/BasicLexer.hpp"

#include "Core/BasicLanguageError.hpp"

#include <charconv>
#include <climits>
#include <limits>

namespace {
// Decodes only the first code point of a grapheme, and that code point alone decides how the
// character is classified; any combining marks after it are ignored.
char32_t firstCodePoint(std::string_view character)
{
    std::size_t offset = 0;
    return BasicUnicode::decodeNext(character, offset);
}

bool startsNumber(char32_t c) { return BasicUnicode::isNumeric(c); }
bool startsIdentifier(char32_t c) { return c == U'_' || BasicUnicode::isLetter(c); }
bool continuesIdentifier(char32_t c) { return c == U'_' || BasicUnicode::isLetter(c) || BasicUnicode::isNumeric(c); }

// The standard decimal reading; text that does not read as a number gives 0.
double numberValue(std::string_view text)
{
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Only plain fixed notation is read, e.g. "12.5" gives 12.5. A non-ASCII digit that isNumeric
    // accepts stops from_chars early and leaves end short of last, giving 0.
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (end != last) return 0;
    if (error == std::errc::result_out_of_range) {
        // Only digits and one full stop were read, so out of range means overflow or underflow.
        for (char c : text) {
            if (c == '.') break;
            // A nonzero digit before the full stop means the integer part was too large, so the
            // value overflowed. Otherwise the text was a tiny fraction such as 0.000…1, and it
            // underflows to 0.
            if (c != '0') return std::numeric_limits<double>::infinity();
        }
        return 0;
    }
    return error == std::errc() ? value : 0;
}

// Line and column counters are 64-bit while token positions are int, so any count above INT_MAX is
// reported as INT_MAX.
int saturated(std::int64_t value) { return value > INT_MAX ? INT_MAX : static_cast<int>(value); }
} // namespace

BasicLexer::BasicLexer(std::string_view text, BasicSourceName sourceName)
    : text_(text), sourceName_(std::move(sourceName)), graphemes_(text)
{
}

std::string BasicLexer::normalizedText(std::string_view text)
{
    std::string valid = BasicUnicode::replacingInvalidUTF8(text);
    // Text without carriage returns is returned as it is after the UTF-8 repair.
    if (valid.find('\r') == std::string::npos) return valid;
    std::string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        if (valid[i] == '\r') {
            out += '\n';
            // A CR followed by an LF yields a single LF; for example, "a\r\r\nb" becomes "a\n\nb".
            if (i + 1 < valid.size() && valid[i + 1] == '\n') ++i;
        } else {
            out += valid[i];
        }
    }
    return out;
}

int BasicLexer::currentLine() const { return saturated(line_); }
int BasicLexer::currentColumn() const { return saturated(column_); }

void BasicLexer::advanceTo(std::size_t offset)
{
    index_ = offset;
    // Each call counts one column, whatever the byte length of the character.
    ++column_;
}

void BasicLexer::fail(std::string message, BasicToken token) const
{
    throw BasicLanguageError(std::move(message), std::move(token));
}

std::vector<BasicToken> BasicLexer::lex()
{
    tokens_.clear();
    // A rough guess of one token per six bytes plus some slack, to cut down on reallocations.
    tokens_.reserve(text_.size() / 6 + 16);
    while (index_ < text_.size()) {
        const std::size_t end = characterEnd(index_);
        const std::string_view c = text_.substr(index_, end - index_);
        if (c == " " || c == "\t" || c == "\r") {
            advanceTo(end);
        } else if (c == "\n") {
            // The newline token takes the position of the line feed itself, before the line count
            // moves on.
            tokens_.push_back(BasicToken::newline(currentLine(), currentColumn(), sourceName_));
            index_ = end;
            ++line_;
            column_ = 1;
        } else if (c == "'") {
            // A line feed is always a character of its own, so it can be found by its byte.
            while (index_ < text_.size() && text_[index_] != '\n') advanceTo(characterEnd(index_));
        } else if (c == "\"") {
            scanString();
        } else {
            const char32_t first = firstCodePoint(c);
            if (startsNumber(first))
                scanNumber();
            else if (startsIdentifier(first))
                scanIdentifier();
            else
                scanSymbol();
        }
    }
    tokens_.push_back(BasicToken::eof(currentLine(), currentColumn(), sourceName_));
    return std::move(tokens_);
}

void BasicLexer::scanString()
{
    const int startLine = currentLine();
    const int startColumn = currentColumn();
    // The error points at the opening quote and carries an empty string token.
    const auto unterminated = [&] {
        fail("Unterminated string literal.", BasicToken::string({}, startLine, startColumn, sourceName_));
    };
    advanceTo(characterEnd(index_));
    std::string value;
    while (index_ < text_.size()) {
        std::size_t end = characterEnd(index_);
        std::string_view c = text_.substr(index_, end - index_);
        if (c == "\"") break;
        if (c == "\\") {
            advanceTo(end);
            // A backslash as the very last character leaves the loop, and the check after the loop
            // then reports the string as unterminated.
            if (index_ >= text_.size()) break;
            end = characterEnd(index_);
            const std::string_view escaped = text_.substr(index_, end - index_);
            if (escaped == "n")
                value += '\n';
            else if (escaped == "t")
                value += '\t';
            else if (escaped == "r")
                value += '\r';
            else
                value += escaped; // a double quote, a backslash and every other character stand for themselves
            // An escaped line feed continues the string on the next line, so the line count
            // advances and the column restarts at 1.
            if (escaped == "\n") {
                index_ = end;
                ++line_;
                column_ = 1;
            } else {
                advanceTo(end);
            }
            continue;
        }
        // An unescaped line feed before the closing quote is an error.
        if (c == "\n") unterminated();
        value += c;
        advanceTo(end);
    }
    if (index_ >= text_.size() || characterAt(index_) != "\"") unterminated();
    advanceTo(characterEnd(index_));
    // The token takes the starting line but the column just after the closing quote.
    tokens_.push_back(BasicToken::string(std::move(value), startLine, currentColumn(), sourceName_));
}

void BasicLexer::scanNumber()
{
    const int startLine = currentLine();
    const int startColumn = currentColumn();
    const std::size_t start = index_;
    const auto skipNumeric = [&] {
        while (index_ < text_.size()) {
            const std::size_t end = characterEnd(index_);
            if (!startsNumber(firstCodePoint(text_.substr(index_, end - index_)))) break;
            advanceTo(end);
        }
    };
    skipNumeric();
    // A full stop joins the number only when a digit follows it, so "3." lexes as 3 and then a "."
    // symbol, and "3.5.2" as 3.5, ".", 2.
    if (index_ < text_.size() && characterAt(index_) == ".") {
        const std::size_t afterStop = characterEnd(index_);
        if (afterStop < text_.size() && startsNumber(firstCodePoint(characterAt(afterStop)))) {
            advanceTo(afterStop);
            skipNumeric();
        }
    }
    const double value = numberValue(text_.substr(start, index_ - start));
    tokens_.push_back(BasicToken::numberLiteral(value, startLine, startColumn, sourceName_));
}

void BasicLexer::scanIdentifier()
{
    const int startLine = currentLine();
    const int startColumn = currentColumn();
    const std::size_t start = index_;
    while (index_ < text_.size()) {
        const std::size_t end = characterEnd(index_);
        if (!continuesIdentifier(firstCodePoint(text_.substr(index_, end - index_)))) break;
        advanceTo(end);
    }
    tokens_.push_back(
        BasicToken::identifier(std::string(text_.substr(start, index_ - start)), startLine, startColumn, sourceName_));
}

void BasicLexer::scanSymbol()
{
    const int line = currentLine();
    const int column = currentColumn();
    const std::size_t end = characterEnd(index_);
    const std::string_view c = text_.substr(index_, end - index_);
    // Two-character operators are tried only when both characters are single bytes; the pair is
    // then simply the next two bytes.
    if (end < text_.size() && c.size() == 1) {
        const std::size_t nextEnd = characterEnd(end);
        const std::string_view d = text_.substr(end, nextEnd - end);
        if (d.size() == 1) {
            const std::string_view pair = text_.substr(index_, 2);
            if (pair == "<=" || pair == ">=" || pair == "<>" || pair == "==") {
                tokens_.push_back(BasicToken::symbol(std::string(pair), line, column, sourceName_));
                advanceTo(end);
                advanceTo(nextEnd);
                return;
            }
        }
    }
    // Any single character outside this list, including every multi-byte character, is an error.
    static constexpr std::string_view singles = "+-*/%^=<>()[].,";
    if (c.size() == 1 && singles.find(c[0]) != std::string_view::npos) {
        tokens_.push_back(BasicToken::symbol(std::string(c), line, column, sourceName_));
        advanceTo(end);
        return;
    }
    fail("Unexpected character '" + std::string(c) + "'.",
         BasicToken::symbol(std::string(c), line, column, sourceName_));
}
