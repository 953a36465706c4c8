/*
 * Builds tokens through one helper that fills every field, so the factories differ only in their
 * kind and in which payload they set, leaving the other at its default (empty text or 0). It also
 * compares two tokens by kind and payload, and names a kind for output.
 */
#include "Core/BasicToken.hpp"

namespace {
// Text and source name arrive by value and are moved in, so a caller that passes rvalues copies
// neither.
BasicToken make(BasicToken::Kind kind, std::string text, double number, int line, int column,
                BasicSourceName sourceName)
{
    BasicToken token;
    token.kind = kind;
    token.text = std::move(text);
    token.number = number;
    token.line = line;
    token.column = column;
    token.sourceName = std::move(sourceName);
    return token;
}
} // namespace

BasicToken BasicToken::identifier(std::string text, int line, int column, BasicSourceName sourceName)
{
    return make(Kind::identifier, std::move(text), 0, line, column, std::move(sourceName));
}

BasicToken BasicToken::numberLiteral(double value, int line, int column, BasicSourceName sourceName)
{
    // A number token keeps an empty text; its value lives only in `number`, which is what sameKind
    // compares for this kind.
    return make(Kind::number, {}, value, line, column, std::move(sourceName));
}

BasicToken BasicToken::string(std::string value, int line, int column, BasicSourceName sourceName)
{
    return make(Kind::string, std::move(value), 0, line, column, std::move(sourceName));
}

BasicToken BasicToken::symbol(std::string text, int line, int column, BasicSourceName sourceName)
{
    return make(Kind::symbol, std::move(text), 0, line, column, std::move(sourceName));
}

BasicToken BasicToken::newline(int line, int column, BasicSourceName sourceName)
{
    return make(Kind::newline, {}, 0, line, column, std::move(sourceName));
}

BasicToken BasicToken::eof(int line, int column, BasicSourceName sourceName)
{
    return make(Kind::eof, {}, 0, line, column, std::move(sourceName));
}

BasicToken BasicToken::eofAt(const BasicSourceLocation& location)
{
    // Only the position of the location is kept; the token carries no payload.
    return eof(location.line, location.column, location.sourceName);
}

bool BasicToken::sameKind(const BasicToken& other) const
{
    if (kind != other.kind) return false;
    switch (kind) {
    // Compared with ==, so literals of equal value match however they were written, and 0 matches
    // -0.
    case Kind::number: return number == other.number;
    case Kind::identifier:
    case Kind::string:
    case Kind::symbol: return text == other.text;
    case Kind::newline:
    case Kind::eof: return true;
    }
    // Reached only for a kind value outside the enumerators.
    return false;
}

const char* basicTokenKindName(BasicToken::Kind kind)
{
    switch (kind) {
    case BasicToken::Kind::identifier: return "identifier";
    case BasicToken::Kind::number: return "number";
    case BasicToken::Kind::string: return "string";
    case BasicToken::Kind::symbol: return "symbol";
    case BasicToken::Kind::newline: return "newline";
    case BasicToken::Kind::eof: return "eof";
    }
    // A kind value outside the enumerators falls back to the name of `eof`.
    return "eof";
}
