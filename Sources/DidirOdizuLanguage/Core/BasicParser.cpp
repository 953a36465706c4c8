/*
 * Turns a token vector into a statement tree by recursive descent, with precedence climbing for
 * binary operators. parseStatements reads statements until end of file or one of the closing words
 * in its terminator bit set. Each block parser (If, For, While, Sub) calls it back with the words
 * that may end its body, then consumes the closing keyword itself. Expressions are read as a
 * prefix part, then a postfix chain of members, indexes and calls, then binary operators.
 * Recursion is capped at maximumNestingDepth twice over: the nesting_ counter held by
 * NestingGuard, and the per-node depth set by checkedDepth. Every error throws a
 * BasicLanguageError at the current token.
 */
#include "Core/BasicParser.hpp"

#include "Core/BasicLanguageError.hpp"
#include "Core/BasicLexer.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>

namespace {
using Kind = BasicToken::Kind;

// The block closing words, as bits of a terminator set.
enum : unsigned { elseIfWord = 1, elseWord = 2, endIfWord = 4, endForWord = 8, endWhileWord = 16, endSubWord = 32 };

// Keywords are ASCII; no non-ASCII character lower-cases to a letter of one of them.
bool equalsIgnoringCase(std::string_view text, std::string_view keyword)
{
    return BasicUnicode::equalsIgnoringASCIICase(text, keyword);
}

unsigned closingWordBit(const BasicToken& token)
{
    // Every closing word is 4 to 8 characters long ("else" to "endwhile"), so any other length is
    // rejected before any comparison.
    if (token.kind != Kind::identifier || token.text.size() < 4 || token.text.size() > 8) return 0;
    static constexpr std::pair<std::string_view, unsigned> words[] = {
        {"elseif", elseIfWord}, {"else", elseWord},         {"endif", endIfWord},
        {"endfor", endForWord}, {"endwhile", endWhileWord}, {"endsub", endSubWord},
    };
    // A caller tests membership with one AND; for example, an If body passes elseIfWord | elseWord
    // | endIfWord, which is 7.
    for (const auto& [word, bit] : words)
        if (equalsIgnoringCase(token.text, word)) return bit;
    return 0;
}

std::optional<BasicBinaryOperator> binaryOperator(std::string_view text)
{
    using Op = BasicBinaryOperator;
    static constexpr std::pair<std::string_view, Op> operators[] = {
        {"or", Op::logicalOr},    {"and", Op::logicalAnd}, {"=", Op::equal},    {"==", Op::doubleEqual},
        {"<>", Op::notEqual},     {"<", Op::less},         {">", Op::greater},  {"<=", Op::lessEqual},
        {">=", Op::greaterEqual}, {"+", Op::add},          {"-", Op::subtract}, {"*", Op::multiply},
        {"/", Op::divide},        {"%", Op::remainder},    {"mod", Op::mod},    {"^", Op::power},
    };
    // Word operators match in any case, so "AND" and "Mod" find logicalAnd and mod.
    for (const auto& [operatorText, op] : operators)
        if (equalsIgnoringCase(text, operatorText)) return op;
    return std::nullopt;
}

int precedenceOf(BasicBinaryOperator op)
{
    using Op = BasicBinaryOperator;
    // A higher number binds tighter. In a + b * c, + is 5 and * is 6, so b * c is grouped first.
    // Comparisons (4) bind tighter than equality (3), which binds tighter than And and Or.
    switch (op) {
    case Op::logicalOr: return 1;
    case Op::logicalAnd: return 2;
    case Op::equal:
    case Op::doubleEqual:
    case Op::notEqual: return 3;
    case Op::less:
    case Op::greater:
    case Op::lessEqual:
    case Op::greaterEqual: return 4;
    case Op::add:
    case Op::subtract: return 5;
    case Op::multiply:
    case Op::divide:
    case Op::remainder:
    case Op::mod: return 6;
    case Op::power: return 7;
    }
    // Reached only for a value outside the listed cases. 0 is below every minimum the parser
    // passes (at least 1), so such an operator is never taken.
    return 0;
}

bool isWordOperator(const BasicToken& token)
{
    return equalsIgnoringCase(token.text, "and") || equalsIgnoringCase(token.text, "or") ||
        equalsIgnoringCase(token.text, "mod");
}

// A missing child, such as an absent step, counts as depth 0.
std::uint32_t depthOf(const BasicExpressionPointer& expression) { return expression ? expression->depth : 0; }

// Only the stored depths of direct children are read, so finding a node's depth is constant work
// rather than a walk of the whole tree.
std::uint32_t childDepth(const BasicExpression& expression)
{
    switch (expression.kind) {
    case BasicExpressionKind::number:
    case BasicExpressionKind::string:
    case BasicExpressionKind::boolean:
    case BasicExpressionKind::variable: return 0;
    case BasicExpressionKind::member: return depthOf(expression.as<BasicMemberExpression>().base);
    case BasicExpressionKind::index: {
        const auto& node = expression.as<BasicIndexExpression>();
        return std::max(depthOf(node.base), depthOf(node.index));
    }
    case BasicExpressionKind::call: {
        const auto& node = expression.as<BasicCallExpression>();
        std::uint32_t depth = depthOf(node.callee);
        for (const auto& argument : node.arguments) depth = std::max(depth, depthOf(argument));
        return depth;
    }
    case BasicExpressionKind::unary: return depthOf(expression.as<BasicUnaryExpression>().operand);
    case BasicExpressionKind::binary: {
        const auto& node = expression.as<BasicBinaryExpression>();
        return std::max(depthOf(node.left), depthOf(node.right));
    }
    }
    return 0;
}

std::string nestingMessage()
{
    return "The program nests blocks or expressions more than " + std::to_string(BasicParser::maximumNestingDepth) +
        " levels deep.";
}

// True for empty text and for text made only of whitespace code points, decoded one at a time.
bool isBlankName(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size())
        if (!BasicUnicode::isWhitespace(BasicUnicode::decodeNext(text, offset))) return false;
    return true;
}
} // namespace

// Counts one level of nesting for as long as it lives.
struct BasicParser::NestingGuard {
    explicit NestingGuard(BasicParser& parser) : parser_(parser)
    {
        // The check comes before the increment, so at most maximumNestingDepth guards are alive at
        // once. When fail throws here, the constructor has not finished, so the destructor does
        // not run and the counter stays balanced.
        if (parser_.nesting_ >= maximumNestingDepth) parser_.fail(nestingMessage());
        ++parser_.nesting_;
    }
    ~NestingGuard() { --parser_.nesting_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    BasicParser& parser_;
};

BasicParser::BasicParser(std::vector<BasicToken> tokens, bool internNames)
    : tokens_(std::move(tokens)), internNames_(internNames)
{
    if (tokens_.empty() || tokens_.back().kind != Kind::eof) {
        BasicToken end = tokens_.empty() ? BasicToken::eof(1, 1, {}) : tokens_.back();
        end.kind = Kind::eof;
        end.text.clear();
        tokens_.push_back(std::move(end));
    }
}

BasicStatementList BasicParser::parseSource(std::string_view source, const BasicSourceName& sourceName,
                                            bool internNames)
{
    const std::string text = BasicLexer::normalizedText(source);
    BasicLexer lexer(text, sourceName);
    BasicParser parser(lexer.lex(), internNames);
    return parser.parseProgram();
}

std::optional<int> BasicParser::precedence(std::string_view operatorText)
{
    if (auto op = binaryOperator(operatorText)) return precedenceOf(*op);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Token access

const BasicToken& BasicParser::current() const { return index_ < tokens_.size() ? tokens_[index_] : tokens_.back(); }

const BasicToken& BasicParser::advance()
{
    const BasicToken& token = current();
    // advance never moves past eof, so repeated calls at the end keep returning the eof token.
    if (token.kind != Kind::eof) ++index_;
    return token;
}

bool BasicParser::atKeyword(std::string_view keyword) const
{
    const BasicToken& token = current();
    return token.kind == Kind::identifier && equalsIgnoringCase(token.text, keyword);
}

bool BasicParser::matchKeyword(std::string_view keyword)
{
    if (!atKeyword(keyword)) return false;
    advance();
    return true;
}

bool BasicParser::matchSymbol(std::string_view symbol)
{
    if (!current().isSymbol(symbol)) return false;
    advance();
    return true;
}

void BasicParser::consumeKeyword(std::string_view keyword, const char* message)
{
    if (!matchKeyword(keyword)) fail(message);
}

void BasicParser::consumeSymbol(std::string_view symbol, const char* message)
{
    if (!matchSymbol(symbol)) fail(message);
}

const BasicToken& BasicParser::consumeIdentifier(const char* message)
{
    if (current().kind != Kind::identifier) fail(message);
    return advance();
}

void BasicParser::skipNewlines()
{
    while (current().kind == Kind::newline) advance();
}

bool BasicParser::atTerminator(Terminators terminators) const
{
    // An empty set matches nothing, so at top level (until = 0) a stray EndIf is not taken as a
    // block end, and parseStatement reports it.
    return terminators != 0 && (closingWordBit(current()) & terminators) != 0;
}

BasicName BasicParser::makeName(const std::string& written) const { return BasicName::make(written, internNames_); }

void BasicParser::fail(std::string message) const { throw BasicLanguageError(std::move(message), current()); }

BasicExpressionPointer BasicParser::checkedDepth(BasicExpressionPointer expression)
{
    // The depth is one more than the deepest direct child. The loops in parseBinaryOperators and
    // parsePostfix add no recursion, so a long enough chain such as 1+1+1… or a.b.c… still fails
    // here, because each new node is one level deeper.
    const std::uint32_t depth = childDepth(*expression) + 1;
    if (depth > static_cast<std::uint32_t>(maximumNestingDepth)) fail(nestingMessage());
    expression->depth = depth;
    return expression;
}

// ---------------------------------------------------------------------------------------------
// Statements

BasicStatementList BasicParser::parseProgram() { return parseStatements(0); }

BasicStatementList BasicParser::parseStatements(Terminators until)
{
    // Each block body holds a guard, so nested blocks count against the same limit as parentheses
    // and calls.
    NestingGuard guard(*this);
    BasicStatementList statements;
    while (true) {
        skipNewlines();
        if (current().kind == Kind::eof || atTerminator(until)) return statements;
        const BasicToken& first = current();
        const BasicSourceLocation location{first.sourceName, first.line, first.column};
        const std::size_t start = index_;
        statements.push_back(parseStatement(location));
        // Stops an endless loop if a statement parser returns without consuming a token.
        if (index_ == start) fail("Parser made no progress.");
        const Kind next = current().kind;
        // A statement must end at a newline, eof or one of the caller's closing words. So "x = 1 y
        // = 2" on one line fails, while "If c Then x = 1 EndIf" is accepted.
        if (next != Kind::newline && next != Kind::eof && !atTerminator(until))
            fail("Expected the end of the statement.");
    }
}

BasicStatementPointer BasicParser::parseStatement(const BasicSourceLocation& location)
{
    // A closing word that reaches this point is not in the current terminator set (for example,
    // EndFor inside an If body), so it is reported instead of being read as a variable.
    if (closingWordBit(current()) != 0) fail("Unexpected block terminator '" + current().text + "'.");
    if (matchKeyword("If")) return parseIf(location);
    if (matchKeyword("For")) return parseFor(location);
    if (matchKeyword("While")) return parseWhile(location);
    // After Export, only Sub or the 'Export Name = expression' value form is accepted.
    if (matchKeyword("Export")) {
        if (matchKeyword("Sub")) return parseSubroutine(location, true);
        BasicName name = makeName(consumeIdentifier("Expected a routine or value name after 'Export'.").text);
        consumeSymbol("=", "Exported values use 'Export Name = expression'.");
        BasicExpressionPointer value = parseExpression(1);
        return std::make_unique<BasicExportValueStatement>(location, std::move(name), std::move(value));
    }
    if (matchKeyword("Sub")) return parseSubroutine(location, false);
    if (matchKeyword("Import")) return parseImport(location);
    if (matchKeyword("Return")) {
        const Kind next = current().kind;
        // A bare Return is recognised only by a following newline or eof; anything else is parsed
        // as the returned expression.
        if (next == Kind::newline || next == Kind::eof)
            return std::make_unique<BasicReturnStatement>(location, nullptr);
        return std::make_unique<BasicReturnStatement>(location, parseExpression(1));
    }
    return parseAssignmentOrExpression(location);
}

BasicStatementPointer BasicParser::parseImport(const BasicSourceLocation& location)
{
    const BasicToken& nameToken = current();
    if (nameToken.kind != Kind::string && nameToken.kind != Kind::identifier)
        fail("Import expects a quoted library name or namespace.");
    advance();
    // The text of a quoted string or a bare identifier is stored as written, not made into a
    // BasicName.
    if (isBlankName(nameToken.text)) fail("Import library name cannot be empty.");
    return std::make_unique<BasicImportLibraryStatement>(location, nameToken.text, nameToken.line, nameToken.column);
}

BasicStatementPointer BasicParser::parseAssignmentOrExpression(const BasicSourceLocation& location)
{
    // An operand with its postfix parts; a following "=" makes it an assignment target. Without
    // "=", the operand is the start of the whole expression (the same result as parsing again).
    BasicExpressionPointer operand = parsePostfix(parsePrefix());
    if (matchSymbol("=")) {
        const BasicExpression* base = operand.get();
        // Walks down member and index bases to the root. a.b[1] = 2 has the root variable a and is
        // accepted; f(x) = 1 and a.b(1).c = 2 have a call at the root and are rejected.
        while (true) {
            if (const auto* member = base->asIf<BasicMemberExpression>())
                base = member->base.get();
            else if (const auto* index = base->asIf<BasicIndexExpression>())
                base = index->base.get();
            else
                break;
        }
        if (base->kind != BasicExpressionKind::variable)
            fail("The left side of an assignment must be a variable, property, or array index.");
        BasicExpressionPointer value = parseExpression(1);
        return std::make_unique<BasicAssignmentStatement>(location, std::move(operand), std::move(value));
    }
    return std::make_unique<BasicExpressionStatement>(location, parseBinaryOperators(std::move(operand), 1));
}

BasicStatementPointer BasicParser::parseIf(const BasicSourceLocation& location)
{
    std::vector<BasicConditionalBranch> branches;
    BasicExpressionPointer condition = parseExpression(1);
    // No newlines are skipped before Then, so Then must be on the same line as the condition.
    consumeKeyword("Then", "Expected 'Then' after the If condition.");
    skipNewlines();
    BasicStatementList body = parseStatements(elseIfWord | elseWord | endIfWord);
    branches.push_back({std::move(condition), std::move(body)});
    // Each body stops at ElseIf, Else or EndIf. This loop and the Else test then consume whichever
    // word ended it, and EndIf must come last.
    while (matchKeyword("ElseIf")) {
        condition = parseExpression(1);
        consumeKeyword("Then", "Expected 'Then' after the ElseIf condition.");
        skipNewlines();
        body = parseStatements(elseIfWord | elseWord | endIfWord);
        branches.push_back({std::move(condition), std::move(body)});
    }
    // A missing Else stays nullopt, which is distinct from an Else with an empty body.
    std::optional<BasicStatementList> elseBody;
    if (matchKeyword("Else")) {
        skipNewlines();
        elseBody = parseStatements(endIfWord);
    }
    consumeKeyword("EndIf", "Expected 'EndIf' to close the If block.");
    return std::make_unique<BasicConditionalStatement>(location, std::move(branches), std::move(elseBody));
}

BasicStatementPointer BasicParser::parseFor(const BasicSourceLocation& location)
{
    BasicName variable = makeName(consumeIdentifier("Expected a loop variable after 'For'.").text);
    consumeSymbol("=", "Expected '=' after the For variable.");
    BasicExpressionPointer start = parseExpression(1);
    consumeKeyword("To", "Expected 'To' in the For loop.");
    BasicExpressionPointer end = parseExpression(1);
    BasicExpressionPointer step;
    // Without Step, step stays null in the loop node.
    if (matchKeyword("Step")) step = parseExpression(1);
    skipNewlines();
    BasicStatementList body = parseStatements(endForWord);
    consumeKeyword("EndFor", "Expected 'EndFor' to close the For loop.");
    return std::make_unique<BasicForLoopStatement>(location, std::move(variable), std::move(start), std::move(end),
                                                   std::move(step), std::move(body));
}

BasicStatementPointer BasicParser::parseWhile(const BasicSourceLocation& location)
{
    BasicExpressionPointer condition = parseExpression(1);
    skipNewlines();
    BasicStatementList body = parseStatements(endWhileWord);
    consumeKeyword("EndWhile", "Expected 'EndWhile' to close the While loop.");
    return std::make_unique<BasicWhileLoopStatement>(location, std::move(condition), std::move(body));
}

BasicStatementPointer BasicParser::parseSubroutine(const BasicSourceLocation& location, bool exported)
{
    BasicName name = makeName(consumeIdentifier("Expected a subroutine name after 'Sub'.").text);
    std::vector<BasicName> parameters;
    // Parentheses are optional, so "Sub Main" and "Sub Main()" both have no parameters. A trailing
    // comma fails on the missing name that follows it.
    if (matchSymbol("(")) {
        if (!current().isSymbol(")")) {
            do {
                if (current().kind != Kind::identifier) fail("Expected a parameter name.");
                parameters.push_back(makeName(advance().text));
            } while (matchSymbol(","));
        }
        consumeSymbol(")", "Expected ')' after subroutine parameters.");
    }
    skipNewlines();
    BasicStatementList body = parseStatements(endSubWord);
    consumeKeyword("EndSub", "Expected 'EndSub' to close the subroutine.");
    return std::make_unique<BasicSubroutineStatement>(location, std::move(name), std::move(parameters), std::move(body),
                                                      exported);
}

// ---------------------------------------------------------------------------------------------
// Expressions

BasicExpressionPointer BasicParser::parseExpression(int minimumPrecedence)
{
    return parseBinaryOperators(parsePostfix(parsePrefix()), minimumPrecedence);
}

BasicExpressionPointer BasicParser::parseBinaryOperators(BasicExpressionPointer left, int minimumPrecedence)
{
    while (true) {
        const BasicToken& token = current();
        // Only symbols and the three word operators are candidates; any other identifier, such as
        // Then or To, ends the expression.
        if (token.kind != Kind::symbol && !(token.kind == Kind::identifier && isWordOperator(token))) break;
        const std::optional<BasicBinaryOperator> op = binaryOperator(token.text);
        // Operators below the caller's level are left to the caller. Each right operand is parsed
        // one level higher, which makes equal-precedence operators left-associative: in 8 - 3 - 2,
        // the first right side stops before the second -, giving (8 - 3) - 2 = 3.
        if (!op || precedenceOf(*op) < minimumPrecedence) break;
        std::string operatorText = advance().text;
        const int precedence = precedenceOf(*op);
        BasicExpressionPointer right;
        // So 2 ^ 3 ^ 2 groups as 2 ^ (3 ^ 2), which is 512.
        if (*op == BasicBinaryOperator::power) {
            NestingGuard guard(*this); // right-associative: recurses once per operator
            right = parseExpression(precedence);
        } else {
            right = parseExpression(precedence + 1);
        }
        // The binary node takes the position of its left operand, which is the start of the whole
        // chain.
        BasicSourceLocation location = left->location;
        left = checkedDepth(std::make_unique<BasicBinaryExpression>(std::move(location), *op, std::move(operatorText),
                                                                    std::move(left), std::move(right)));
    }
    return left;
}

BasicExpressionPointer BasicParser::parsePrefix()
{
    const BasicToken& token = current();
    BasicSourceLocation location{token.sourceName, token.line, token.column};
    if (token.isSymbol("-") || token.isSymbol("+")) {
        NestingGuard guard(*this);
        const bool negate = advance().text == "-";
        // The operand is read at power's level. So -2 ^ 2 is -(2 ^ 2) = -4, while -a * b is (-a) *
        // b, because * (6) ends the operand.
        BasicExpressionPointer operand = parseExpression(7);
        return checkedDepth(std::make_unique<BasicUnaryExpression>(
            std::move(location), negate ? BasicUnaryOperator::negate : BasicUnaryOperator::plus, negate ? "-" : "+",
            std::move(operand)));
    }
    if (atKeyword("Not")) {
        NestingGuard guard(*this);
        advance();
        // The operand is read at equality level. So Not a = b is Not (a = b), while Not a And b is
        // (Not a) And b.
        BasicExpressionPointer operand = parseExpression(3);
        return checkedDepth(std::make_unique<BasicUnaryExpression>(std::move(location), BasicUnaryOperator::logicalNot,
                                                                   "Not", std::move(operand)));
    }
    if (token.isSymbol("(")) {
        NestingGuard guard(*this);
        advance();
        BasicExpressionPointer inner = parseExpression(1);
        consumeSymbol(")", "Expected ')' after expression.");
        // Parentheses add no node; the inner expression keeps its own location and depth, so only
        // nesting_ counts them.
        return inner;
    }
    switch (token.kind) {
    case Kind::identifier: {
        // True and False are recognised in any case; every other identifier, including a keyword
        // met here, becomes a variable.
        const std::string& text = advance().text;
        if (equalsIgnoringCase(text, "true") || equalsIgnoringCase(text, "false"))
            return std::make_unique<BasicBooleanExpression>(std::move(location), equalsIgnoringCase(text, "true"));
        return std::make_unique<BasicVariableExpression>(std::move(location), makeName(text));
    }
    case Kind::string: return std::make_unique<BasicStringExpression>(std::move(location), advance().text);
    case Kind::number: return std::make_unique<BasicNumberExpression>(std::move(location), advance().number);
    // fail never returns, so these cases do not fall through; each reports what was found in place
    // of an expression.
    case Kind::symbol: fail("Expected an expression, found '" + token.text + "'.");
    case Kind::newline: fail("Expected an expression, found 'newline'.");
    case Kind::eof: fail("Expected an expression, found 'end of file'.");
    }
    fail("Expected an expression, found 'end of file'.");
}

// Members, indexes and calls chain from left to right, so a.b[1](2) nests as a call on an index on
// a member. Each new node takes the location of the expression it extends.
BasicExpressionPointer BasicParser::parsePostfix(BasicExpressionPointer expression)
{
    while (true) {
        const BasicToken& token = current();
        // A newline token ends the chain, so a call's '(' or an index's '[' must be on the same
        // line as what it applies to.
        if (token.kind != Kind::symbol) return expression;
        BasicSourceLocation location = expression->location;
        if (token.text == ".") {
            advance();
            if (current().kind != Kind::identifier) fail("Expected a property or method name after '.'.");
            BasicName member = makeName(advance().text);
            // A member step does not recurse, so it takes no guard; only checkedDepth bounds a
            // long a.b.c… chain.
            expression = checkedDepth(
                std::make_unique<BasicMemberExpression>(std::move(location), std::move(expression), std::move(member)));
        } else if (token.text == "[") {
            // The index and argument lists recurse into parseExpression, so each holds a guard
            // while it is open.
            NestingGuard guard(*this);
            advance();
            BasicExpressionPointer index = parseExpression(1);
            if (!current().isSymbol("]")) fail("Expected ']' after array index.");
            advance();
            expression = checkedDepth(
                std::make_unique<BasicIndexExpression>(std::move(location), std::move(expression), std::move(index)));
        } else if (token.text == "(") {
            NestingGuard guard(*this);
            advance();
            std::vector<BasicExpressionPointer> arguments;
            // f() gives no arguments; a trailing comma, as in f(1,), fails when parsePrefix meets
            // ')'.
            if (!current().isSymbol(")")) {
                do {
                    arguments.push_back(parseExpression(1));
                } while (matchSymbol(","));
            }
            if (!current().isSymbol(")")) fail("Expected ')' after arguments.");
            advance();
            expression = checkedDepth(std::make_unique<BasicCallExpression>(std::move(location), std::move(expression),
                                                                            std::move(arguments)));
        } else {
            return expression;
        }
    }
}
