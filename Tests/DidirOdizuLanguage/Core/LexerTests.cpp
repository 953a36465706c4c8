/*
 * Checks the lexer by turning source text into short token strings and comparing them with
 * expected ones. lex normalizes the text, then lexes it under a source name. describe renders one
 * token as its kind plus payload, and kinds and positions join those renderings, with positions
 * adding line:column to each. Three parameterized suites cover token kinds, token positions and
 * lexing errors. Two separate tests cover line-end styles and the source name carried by every
 * token.
 */
#include "Core/BasicLanguageError.hpp"
#include "Core/BasicLexer.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Text goes through normalizedText before the lexer sees it. The line-end tests show that CR and
// CRLF both come out as single newline tokens.
std::vector<BasicToken> lex(std::string_view text, const char* sourceName = "Main.sb")
{
    const std::string normalized = BasicLexer::normalizedText(text);
    BasicLexer lexer(normalized, BasicSourceName(sourceName));
    return lexer.lex();
}

// Numbers use ostream's default formatting, so 1.5 prints as "1.5", a 400-digit number as "inf"
// and 0.000…1 as "0".
std::string describe(const BasicToken& token)
{
    std::ostringstream out;
    switch (token.kind) {
    case BasicToken::Kind::identifier: out << "id(" << token.text << ")"; break;
    case BasicToken::Kind::number: out << "num(" << token.number << ")"; break;
    case BasicToken::Kind::string: out << "str(" << token.text << ")"; break;
    case BasicToken::Kind::symbol: out << "sym(" << token.text << ")"; break;
    case BasicToken::Kind::newline: out << "nl"; break;
    case BasicToken::Kind::eof: out << "eof"; break;
    }
    return out.str();
}

// Kinds and payloads only.
std::string kinds(std::string_view text)
{
    std::string out;
    // Tokens are joined by single spaces, with no space before the first one.
    for (const auto& token : lex(text)) out += (out.empty() ? "" : " ") + describe(token);
    return out;
}

// Kinds with their line:column.
std::string positions(std::string_view text)
{
    std::string out;
    for (const auto& token : lex(text))
        out += (out.empty() ? "" : " ") + describe(token) + "@" + std::to_string(token.line) + ":" +
            std::to_string(token.column);
    return out;
}

// name becomes the gtest parameter name, so it must be unique and made only of letters, digits and
// underscores.
struct LexCase {
    const char* name;
    std::string input;
    const char* expected;
};

class LexerKinds : public testing::TestWithParam<LexCase> { };

TEST_P(LexerKinds, ProducesTokens) { EXPECT_EQ(kinds(GetParam().input), GetParam().expected) << GetParam().name; }

// The cases pin down rules that are easy to break. "=<" is two symbols, not one. A number takes at
// most one fraction part, so "1.5.2" is 1.5, a stop, then 2, and a leading or trailing stop stays
// a symbol. A number literal has no exponent and no sign. An unknown escape keeps only the
// character after the backslash. An Arabic-Indic digit and a vulgar fraction lex as number 0. 400
// nines overflow to infinity, and a fraction behind 400 zeros becomes 0. A combining accent stays
// inside its identifier.
INSTANTIATE_TEST_SUITE_P(
    Lexer, LexerKinds,
    testing::Values(
        LexCase{"empty", "", "eof"}, LexCase{"notEqual", "a<>b", "id(a) sym(<>) id(b) eof"},
        LexCase{"equalThenLess", "a=<b", "id(a) sym(=) sym(<) id(b) eof"},
        LexCase{"doubleEqual", "a==b", "id(a) sym(==) id(b) eof"},
        LexCase{"lessEqualGreaterEqual", "a<=b>=c", "id(a) sym(<=) id(b) sym(>=) id(c) eof"},
        LexCase{"allSingles", "+-*/%^=><()[].,",
                "sym(+) sym(-) sym(*) sym(/) sym(%) sym(^) sym(=) sym(>) sym(<) sym(() sym()) sym([) sym(]) sym(.) "
                "sym(,) eof"},
        LexCase{"secondFraction", "1.5.2", "num(1.5) sym(.) num(2) eof"},
        LexCase{"trailingStop", "1.", "num(1) sym(.) eof"}, LexCase{"leadingStop", ".5", "sym(.) num(5) eof"},
        LexCase{"numberThenWord", "12abc", "num(12) id(abc) eof"}, LexCase{"noExponent", "1e5", "num(1) id(e5) eof"},
        LexCase{"noSign", "-3", "sym(-) num(3) eof"}, LexCase{"underscores", "_x1 x_1", "id(_x1) id(x_1) eof"},
        LexCase{"memberCall", "TextWindow.WriteLine", "id(TextWindow) sym(.) id(WriteLine) eof"},
        LexCase{"caseKept", "EndIf", "id(EndIf) eof"},
        LexCase{"unicodeLetters", "größe = ñ", "id(größe) sym(=) id(ñ) eof"},
        LexCase{"escapeUnknownDropsBackslash", "\"a\\qb\"", "str(aqb) eof"},
        LexCase{"escapedQuote", "\"a\\\"b\"", "str(a\"b) eof"}, LexCase{"escapes", "\"\\n\\t\\\\\"", "str(\n\t\\) eof"},
        LexCase{"adjacentStrings", "\"a\"\"b\"", "str(a) str(b) eof"}, LexCase{"commentToEnd", "x ' note", "id(x) eof"},
        LexCase{"commentThenLine", "' note\ny", "nl id(y) eof"}, LexCase{"blankLines", "\n\n", "nl nl eof"},
        LexCase{"arabicIndicDigit", "\u0663", "num(0) eof"}, LexCase{"vulgarFraction", "\u00BD", "num(0) eof"},
        LexCase{"hugeNumber", std::string(400, '9'), "num(inf) eof"},
        LexCase{"tinyFraction", "0." + std::string(400, '0') + "1", "num(0) eof"},
        LexCase{"accentedLetterIsOneCharacter", "e\u0301x", "id(e\u0301x) eof"}),
    [](const testing::TestParamInfo<LexCase>& p) { return std::string(p.param.name); });

class LexerPositions : public testing::TestWithParam<LexCase> { };

TEST_P(LexerPositions, CarryLineAndColumn)
{
    EXPECT_EQ(positions(GetParam().input), GetParam().expected) << GetParam().name;
}

// Lines and columns start at 1 and count characters as the user sees them: a tab, e plus a
// combining accent, and a joined family emoji each take one column. An escape counts as written,
// so "a\tb" spans 6 columns and its token sits at 7. A newline token sits just past its line's
// last character, and a final line feed puts eof at 2:1. CR, CRLF and a lone CR each end a line,
// so CR followed by CRLF gives two newlines.
INSTANTIATE_TEST_SUITE_P(
    Lexer, LexerPositions,
    testing::Values(LexCase{"emptyText", "", "eof@1:1"},
                    // A string token carries the column after its closing quote.
                    LexCase{"stringColumnAfterClosingQuote", "x = \"ab\"", "id(x)@1:1 sym(=)@1:3 str(ab)@1:9 eof@1:9"},
                    LexCase{"importLine", "Import \"abc\"", "id(Import)@1:1 str(abc)@1:13 eof@1:13"},
                    LexCase{"tabIsOneColumn", "\tx", "id(x)@1:2 eof@1:3"},
                    LexCase{"newlineAtItsColumn", "ab\ncd", "id(ab)@1:1 nl@1:3 id(cd)@2:1 eof@2:3"},
                    LexCase{"finalLineFeed", "x\n", "id(x)@1:1 nl@1:2 eof@2:1"},
                    LexCase{"combiningAccentOneColumn", "e\u0301 = 1", "id(e\u0301)@1:1 sym(=)@1:3 num(1)@1:5 eof@1:6"},
                    LexCase{"emojiOneColumn", "\"\U0001F468\u200D\U0001F469\u200D\U0001F467\" x",
                            "str(\U0001F468\u200D\U0001F469\u200D\U0001F467)@1:4 id(x)@1:5 eof@1:6"},
                    LexCase{"escapeCountsAsWritten", "\"a\\tb\" c", "str(a\tb)@1:7 id(c)@1:8 eof@1:9"},
                    LexCase{"escapedLineFeedContinues", "\"a\\\nb\" c\nd",
                            "str(a\nb)@1:3 id(c)@2:4 nl@2:5 id(d)@3:1 eof@3:2"},
                    LexCase{"commentColumnsCounted", "' \u00e9t\u00e9", "eof@1:6"},
                    LexCase{"crlfLikeLf", "a\r\nb\r\n", "id(a)@1:1 nl@1:2 id(b)@2:1 nl@2:2 eof@3:1"},
                    LexCase{"loneCrLikeLf", "a\rb\r", "id(a)@1:1 nl@1:2 id(b)@2:1 nl@2:2 eof@3:1"},
                    LexCase{"mixedLineEnds", "a\r\r\nb", "id(a)@1:1 nl@1:2 nl@2:1 id(b)@3:1 eof@3:2"}),
    [](const testing::TestParamInfo<LexCase>& p) { return std::string(p.param.name); });

// Every '\n' becomes CRLF in one copy and a lone CR in the other. The whole token lists, not just
// their kinds, must equal the LF version.
TEST(Lexer, LineEndStylesGiveIdenticalTokens)
{
    const std::string lf = "If x Then\n  y = \"a b\" ' c\nEndIf\n";
    std::string crlf, cr;
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    EXPECT_EQ(lex(crlf), lex(lf));
    EXPECT_EQ(lex(cr), lex(lf));
}

TEST(Lexer, EveryTokenCarriesTheSourceName)
{
    // The newline and eof tokens carry the name too.
    for (const auto& token : lex("a = 1\nb", "Lib.sb")) EXPECT_EQ(token.sourceName, "Lib.sb");
}

// Holds the expected message plus the kind, text and position of the token the error points at.
struct LexErrorCase {
    const char* name;
    std::string input;
    std::string message;
    BasicToken::Kind kind;
    std::string tokenText;
    int line;
    int column;
};

class LexerErrors : public testing::TestWithParam<LexErrorCase> { };

TEST_P(LexerErrors, RaiseAtTheOffendingToken)
{
    const auto& c = GetParam();
    try {
        lex(c.input);
        // FAIL returns from the test, so reaching it means lex accepted input it should have
        // rejected.
        FAIL() << c.name << ": no error";
    } catch (const BasicLanguageError& error) {
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.token.kind, c.kind);
        EXPECT_EQ(error.token.text, c.tokenText);
        EXPECT_EQ(error.token.line, c.line);
        EXPECT_EQ(error.token.column, c.column);
        EXPECT_EQ(error.token.sourceName, "Main.sb");
        // Lexing errors carry no execution context, because no program has run yet.
        EXPECT_FALSE(error.executionContext.has_value());
    }
}

// An unterminated string reports an empty string token at its opening quote: 1:5 for the quote
// after "x = ". A backslash at the very end also leaves the string open. Rejected characters come
// back as symbol tokens holding the character. The NUL message is built with an explicit length of
// 25 so the embedded NUL is kept. A stray 0xFF byte shows up as U+FFFD. A space followed by a
// combining mark is reported as one two-code-point character at column 2.
INSTANTIATE_TEST_SUITE_P(
    Lexer, LexerErrors,
    testing::Values(LexErrorCase{"stringAtLineEnd", "x = \"abc\ny", "Unterminated string literal.",
                                 BasicToken::Kind::string, "", 1, 5},
                    LexErrorCase{"stringAtEndOfText", "\n  \"abc", "Unterminated string literal.",
                                 BasicToken::Kind::string, "", 2, 3},
                    LexErrorCase{"backslashAtEnd", "\"ab\\", "Unterminated string literal.", BasicToken::Kind::string,
                                 "", 1, 1},
                    LexErrorCase{"noBreakSpace", "x\u00A0= 1", "Unexpected character '\u00A0'.",
                                 BasicToken::Kind::symbol, "\u00A0", 1, 2},
                    LexErrorCase{"colon", "a: b", "Unexpected character ':'.", BasicToken::Kind::symbol, ":", 1, 2},
                    LexErrorCase{"backslashOutsideString", "a \\ b", "Unexpected character '\\'.",
                                 BasicToken::Kind::symbol, "\\", 1, 3},
                    LexErrorCase{"ampersandAfterAccent", "e\u0301&", "Unexpected character '&'.",
                                 BasicToken::Kind::symbol, "&", 1, 2},
                    LexErrorCase{"nulByte", std::string("a\0b", 3), std::string("Unexpected character '\0'.", 25),
                                 BasicToken::Kind::symbol, std::string(1, '\0'), 1, 2},
                    LexErrorCase{"invalidUTF8Replaced", "x \xFF", "Unexpected character '\uFFFD'.",
                                 BasicToken::Kind::symbol, "\uFFFD", 1, 3},
                    LexErrorCase{"spaceWithCombiningMark", "a \u0301", "Unexpected character ' \u0301'.",
                                 BasicToken::Kind::symbol, " \u0301", 1, 2}),
    [](const testing::TestParamInfo<LexErrorCase>& p) { return std::string(p.param.name); });

} // namespace
