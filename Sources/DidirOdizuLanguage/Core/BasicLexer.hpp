#pragma once
#include "Core/BasicToken.hpp"
#include "Foundation/BasicSourceName.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Turns the text of one source unit into tokens. Columns count user-perceived characters.
// Lexing stops at the first bad character or unterminated string with a BasicLanguageError.
class BasicLexer {
public:
    // `text` must be normalised (see normalizedText); it is not copied and must outlive lex().
    BasicLexer(std::string_view text, BasicSourceName sourceName);

    std::vector<BasicToken> lex();

    // Every "\r\n" and then every lone "\r" becomes "\n"; bytes that are not UTF-8 become U+FFFD.
    static std::string normalizedText(std::string_view text);

private:
    void scanString();
    void scanNumber();
    void scanIdentifier();
    void scanSymbol();

    std::size_t characterEnd(std::size_t offset) { return graphemes_.characterEnd(offset); }
    std::string_view characterAt(std::size_t offset) { return text_.substr(offset, characterEnd(offset) - offset); }
    void advanceTo(std::size_t offset); // past one character: one column
    int currentLine() const;
    int currentColumn() const;
    [[noreturn]] void fail(std::string message, BasicToken token) const;

    std::string_view text_;
    BasicSourceName sourceName_;
    std::size_t index_ = 0;
    std::int64_t line_ = 1;
    std::int64_t column_ = 1;
    std::vector<BasicToken> tokens_;
    BasicUnicode::GraphemeCursor graphemes_;
};
