#pragma once
#include "Foundation/BasicSourceLocation.hpp"
#include "Foundation/BasicSourceName.hpp"
#include <string>

// One lexical token. The payload lives in `text` (identifier as written, string value after
// escapes, symbol text) or `number`; `newline` and `eof` have none.
struct BasicToken {
    enum class Kind : unsigned char { identifier, number, string, symbol, newline, eof };

    Kind kind = Kind::eof;
    std::string text;
    double number = 0;
    int line = 1;
    int column = 1;
    BasicSourceName sourceName;

    static BasicToken identifier(std::string text, int line, int column, BasicSourceName sourceName);
    static BasicToken numberLiteral(double value, int line, int column, BasicSourceName sourceName);
    static BasicToken string(std::string value, int line, int column, BasicSourceName sourceName);
    static BasicToken symbol(std::string text, int line, int column, BasicSourceName sourceName);
    static BasicToken newline(int line, int column, BasicSourceName sourceName);
    static BasicToken eof(int line, int column, BasicSourceName sourceName);
    // An `eof` token placed at a location, as runtime errors carry it.
    static BasicToken eofAt(const BasicSourceLocation& location);

    BasicSourceLocation location() const { return {sourceName, line, column}; }

    // Same case with equal payload (numbers by value, texts exactly).
    bool sameKind(const BasicToken& other) const;
    bool isSymbol(std::string_view symbolText) const { return kind == Kind::symbol && text == symbolText; }

    friend bool operator==(const BasicToken& a, const BasicToken& b)
    {
        return a.sameKind(b) && a.line == b.line && a.column == b.column && a.sourceName == b.sourceName;
    }
};

// Lower-case name of a kind ("identifier", "number", ...), for test output and debugging.
const char* basicTokenKindName(BasicToken::Kind kind);
