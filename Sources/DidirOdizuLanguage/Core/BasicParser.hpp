#pragma once
#include "Core/BasicSyntax.hpp"
#include "Core/BasicToken.hpp"
#include "Foundation/BasicSourceName.hpp"

#include <optional>
#include <string_view>
#include <vector>

// Recursive-descent parser with precedence climbing for expressions. Keywords are identifier
// tokens compared without regard to case. The first error ends parsing with a BasicLanguageError
// at the current token.
class BasicParser {
public:
    // Deepest nesting of blocks, parentheses, brackets, argument lists and prefix operators,
    // and deepest expression tree, that the parser accepts; deeper input gets a language error
    // instead of exhausting the stack of the parsing or evaluating thread.
    static constexpr int maximumNestingDepth = 1000;

    // `tokens` must end with an eof token. Names are interned in BasicNameTable unless
    // `internNames` is false (for parses whose tree is thrown away).
    explicit BasicParser(std::vector<BasicToken> tokens, bool internNames = true);

    // The statements of a whole unit (no terminators).
    BasicStatementList parseProgram();
    BasicExpressionPointer parseExpression(int minimumPrecedence);

    // Normalises line ends, lexes and parses one unit.
    static BasicStatementList parseSource(std::string_view source, const BasicSourceName& sourceName,
                                          bool internNames = true);

    // Precedence of a binary operator (symbol text or lower-cased word), or nothing.
    static std::optional<int> precedence(std::string_view operatorText);

private:
    // Set of lower-case block closing words, as bits.
    using Terminators = unsigned;

    BasicStatementList parseStatements(Terminators until);
    BasicStatementPointer parseStatement(const BasicSourceLocation& location);
    BasicStatementPointer parseIf(const BasicSourceLocation& location);
    BasicStatementPointer parseFor(const BasicSourceLocation& location);
    BasicStatementPointer parseWhile(const BasicSourceLocation& location);
    BasicStatementPointer parseSubroutine(const BasicSourceLocation& location, bool exported);
    BasicStatementPointer parseImport(const BasicSourceLocation& location);
    BasicStatementPointer parseAssignmentOrExpression(const BasicSourceLocation& location);
    BasicExpressionPointer parseBinaryOperators(BasicExpressionPointer left, int minimumPrecedence);
    BasicExpressionPointer parsePrefix();
    BasicExpressionPointer parsePostfix(BasicExpressionPointer expression);

    const BasicToken& current() const;
    const BasicToken& advance();
    bool atKeyword(std::string_view keyword) const;
    bool matchKeyword(std::string_view keyword);
    bool matchSymbol(std::string_view symbol);
    void consumeKeyword(std::string_view keyword, const char* message);
    void consumeSymbol(std::string_view symbol, const char* message);
    const BasicToken& consumeIdentifier(const char* message);
    void skipNewlines();
    bool atTerminator(Terminators terminators) const;
    BasicName makeName(const std::string& written) const;
    BasicExpressionPointer checkedDepth(BasicExpressionPointer expression);
    [[noreturn]] void fail(std::string message) const;

    struct NestingGuard;

    std::vector<BasicToken> tokens_;
    std::size_t index_ = 0;
    bool internNames_;
    int nesting_ = 0;
};
