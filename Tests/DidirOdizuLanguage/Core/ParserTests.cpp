/*
 * Checks the parser from source text to syntax tree. Most tests parse under the name Main.sb and
 * compare syntax_dump's text form of the statements with an expected string. Others check the
 * message and token position of the BasicLanguageError that is raised. Separate tests look into
 * the tree itself for statement locations, interned names and operator kinds, and read the binary
 * precedence table directly. The last two drive the nesting guard, with inputs far past its limit
 * and inputs just inside it.
 */
#include "SyntaxDump.hpp"

#include "Core/BasicLanguageError.hpp"
#include "Core/BasicParser.hpp"
#include "Foundation/BasicNameTable.hpp"

#include <gtest/gtest.h>

namespace {

// The dump writes one parenthesised form per statement, separated by spaces, so an empty program
// gives an empty string.
std::string parsed(std::string_view source) { return syntax_dump::dump(BasicParser::parseSource(source, "Main.sb")); }

// name doubles as the gtest parameter name, so it must stay unique and identifier-like.
struct ParseCase {
    const char* name;
    std::string source;
    std::string expected;
};

class ParserTrees : public testing::TestWithParam<ParseCase> { };

TEST_P(ParserTrees, BuildTheTree) { EXPECT_EQ(parsed(GetParam().source), GetParam().expected) << GetParam().source; }

// In "x = y = z" only the first = assigns; the second compares. A parenthesised target is
// unwrapped, and keywords match in any case. "Else If" written as two words is an If nested in the
// Else and needs its own EndIf. An Import records its name token's position: 1:13, past the
// closing quote, for a string, or 1:8 for a bare name. It also keeps spaces inside the quotes.
// Return before a newline or the end takes no value, and To, Step, Then and And can be read as
// variables.
INSTANTIATE_TEST_SUITE_P(
    Statements, ParserTrees,
    testing::Values(
        ParseCase{"empty", "", ""}, ParseCase{"blankLinesAndComments", "\n' c\n\n", ""},
        ParseCase{"assignment", "x = 1", "(set x 1)"},
        ParseCase{"assignmentOfComparison", "x = y = z", "(set x (= y z))"},
        ParseCase{"memberTarget", "a.b.c = 1", "(set (. (. a b) c) 1)"},
        ParseCase{"indexTarget", "a[1][2] = 1", "(set ([] ([] a 1) 2) 1)"},
        ParseCase{"indexMemberTarget", "a[1].b = 1", "(set (. ([] a 1) b) 1)"},
        ParseCase{"parenthesisedTarget", "(a) = 1", "(set a 1)"}, ParseCase{"nameAlone", "x", "(expr x)"},
        ParseCase{"memberWithoutCall", "TextWindow.Clear", "(expr (. TextWindow Clear))"},
        ParseCase{"callStatement", "TextWindow.WriteLine(\"Hi\", 2)",
                  "(expr (call (. TextWindow WriteLine) \"Hi\" 2))"},
        ParseCase{"callWithoutArguments", "f()", "(expr (call f))"},
        ParseCase{"chainedPostfix", "a[1].b(2)[3]", "(expr ([] (call (. ([] a 1) b) 2) 3))"},
        ParseCase{"callOfCall", "f(1)(2)", "(expr (call (call f 1) 2))"},
        ParseCase{"literalStatement", "5", "(expr 5)"}, ParseCase{"parenthesisedStatement", "(1)", "(expr 1)"},
        ParseCase{"expressionStatementWithOperators", "a + b", "(expr (+ a b))"},
        ParseCase{"notComparisonStatement", "Not a = b", "(expr (Not (= a b)))"},
        ParseCase{"keywordsAnyCase", "if x then\ny = 1\nENDIF", "(if [x: (set y 1)])"},
        ParseCase{"ifElseIfElse", "If a Then\nx = 1\nElseIf b Then\nx = 2\nElseIf c Then\nelse\nx = 3\nEndIf",
                  "(if [a: (set x 1)] [b: (set x 2)] [c: ] else[(set x 3)])"},
        ParseCase{"oneLineIf", "If x Then y = 1 EndIf", "(if [x: (set y 1)])"},
        ParseCase{"oneLineIfElse", "If x Then y = 1 Else y = 2 EndIf", "(if [x: (set y 1)] else[(set y 2)])"},
        ParseCase{"emptyElse", "If x Then\nElse\nEndIf", "(if [x: ] else[])"},
        ParseCase{"elseIfTwoWords", "If a Then\nElse If b Then\nEndIf\nEndIf", "(if [a: ] else[(if [b: ])])"},
        ParseCase{"oneLineWhile", "While x x = x - 1 EndWhile", "(while x [(set x (- x 1))])"},
        ParseCase{"forStartExpression", "For i = 1 + 1 To 5\nEndFor", "(for i (+ 1 1) 5 [])"},
        ParseCase{"forEndExpression", "For i = 0 To n - 1\nEndFor", "(for i 0 (- n 1) [])"},
        ParseCase{"forStep", "For i = 0 To n * 2 Step n / 2\nx = i\nEndFor",
                  "(for i 0 (* n 2) step (/ n 2) [(set x i)])"},
        ParseCase{"subWithParameters", "Sub Add(a, b)\nReturn a + b\nEndSub", "(sub Add (a b) [(return (+ a b))])"},
        ParseCase{"subEmptyParentheses", "Sub s()\nEndSub", "(sub s () [])"},
        ParseCase{"subWithoutParentheses", "Sub s\nEndSub", "(sub s () [])"},
        ParseCase{"nestedSubs", "Sub a\nSub b\nEndSub\nEndSub", "(sub a () [(sub b () [])])"},
        ParseCase{"exportSub", "Export Sub Twice(x)\nReturn x * 2\nEndSub",
                  "(export-sub Twice (x) [(return (* x 2))])"},
        ParseCase{"exportValue", "Export Pi = 3.14", "(export Pi 3.14)"},
        ParseCase{"importString", "Import \"Lib\"", "(import \"Lib\" 1:13)"},
        ParseCase{"importIdentifier", "Import Lib", "(import \"Lib\" 1:8)"},
        ParseCase{"importUntrimmed", "Import \" Lib \"", "(import \" Lib \" 1:15)"},
        ParseCase{"returnAloneAtEnd", "Return", "(return)"},
        ParseCase{"returnAloneBeforeNewline", "Return\nx = 1", "(return) (set x 1)"},
        ParseCase{"returnValue", "Return 1", "(return 1)"},
        ParseCase{"wordsAsVariables", "x = To + Step + Then", "(set x (+ (+ To Step) Then))"},
        ParseCase{"wordOperatorAsOperand", "x = And", "(set x And)"},
        ParseCase{"unicodeNames", "Größe = 1", "(set Größe 1)"}),
    [](const testing::TestParamInfo<ParseCase>& p) { return std::string(p.param.name); });

// 2 ^ 3 ^ 2 groups from the right, while every other binary level groups from the left. Unary
// minus binds looser than ^, so -2 ^ 2 is -(2 ^ 2), yet ^ still accepts a signed exponent. Not
// sits between comparison and And. In a <> b == c <= d >= e, the relational pair (c <= d) >= e
// groups first, and then the equality chain joins from the left. Word operators and True/False
// match in any case, and operators keep their written text.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ParserTrees,
    testing::Values(ParseCase{"multiplicationFirst", "x = 1 + 2 * 3", "(set x (+ 1 (* 2 3)))"},
                    ParseCase{"powerRightAssociative", "x = 2 ^ 3 ^ 2", "(set x (^ 2 (^ 3 2)))"},
                    ParseCase{"subtractionLeftAssociative", "x = 10 - 4 - 3", "(set x (- (- 10 4) 3))"},
                    ParseCase{"comparisonsLeftAssociative", "x = a < b < c", "(set x (< (< a b) c))"},
                    ParseCase{"andBeforeOr", "x = a And b Or c", "(set x (Or (And a b) c))"},
                    ParseCase{"orAfterAnd", "x = a Or b And c", "(set x (Or a (And b c)))"},
                    ParseCase{"wordOperatorsKeepCase", "x = a AND b or c", "(set x (or (AND a b) c))"},
                    ParseCase{"modWord", "x = 5 Mod 3", "(set x (Mod 5 3))"},
                    ParseCase{"modSymbol", "x = 5 % 3", "(set x (% 5 3))"},
                    ParseCase{"negationBelowPower", "x = -2 ^ 2", "(set x (- (^ 2 2)))"},
                    ParseCase{"negativeExponent", "x = 2 ^ -1", "(set x (^ 2 (- 1)))"},
                    ParseCase{"unaryPlus", "x = +a * b", "(set x (* (+ a) b))"},
                    ParseCase{"notLooserThanComparison", "x = Not a = b", "(set x (Not (= a b)))"},
                    ParseCase{"notTighterThanAnd", "x = Not a And b", "(set x (And (Not a) b))"},
                    ParseCase{"parenthesesGroup", "x = (1 + 2) * 3", "(set x (* (+ 1 2) 3))"},
                    ParseCase{"allComparisons", "x = a <> b == c <= d >= e", "(set x (== (<> a b) (>= (<= c d) e)))"},
                    ParseCase{"booleansAnyCase", "x = TRUE Or false", "(set x (Or #true #false))"},
                    ParseCase{"stringOperand", "x = \"a\" + 1", "(set x (+ \"a\" 1))"}),
    [](const testing::TestParamInfo<ParseCase>& p) { return std::string(p.param.name); });

// Expected message, plus the line and column of the token the parser was on when it raised the
// error.
struct ErrorCase {
    const char* name;
    std::string source;
    std::string message;
    int line;
    int column;
};

class ParserErrors : public testing::TestWithParam<ErrorCase> { };

TEST_P(ParserErrors, RaiseAtTheCurrentToken)
{
    const auto& c = GetParam();
    try {
        BasicParser::parseSource(c.source, "Main.sb");
        FAIL() << c.name << ": no error";
    } catch (const BasicLanguageError& error) {
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.token.line, c.line) << error.message;
        EXPECT_EQ(error.token.column, c.column) << error.message;
        // Errors carry the source name given to parseSource.
        EXPECT_EQ(error.token.sourceName, "Main.sb");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ParserErrors,
    testing::Values(
        ErrorCase{"ifWithoutEndIf", "If x Then\ny = 1\n", "Expected 'EndIf' to close the If block.", 3, 1},
        ErrorCase{"ifWithoutThen", "If x\ny = 1\nEndIf", "Expected 'Then' after the If condition.", 1, 5},
        ErrorCase{"elseIfWithoutThen", "If x Then\nElseIf y\nEndIf", "Expected 'Then' after the ElseIf condition.", 2,
                  9},
        ErrorCase{"elseIfAfterElse", "If x Then\nElse\nElseIf y Then\nEndIf", "Unexpected block terminator 'ElseIf'.",
                  3, 1},
        ErrorCase{"strayEndIf", "x = 1\nEndIf", "Unexpected block terminator 'EndIf'.", 2, 1},
        ErrorCase{"danglingEndWhile", "endwhile", "Unexpected block terminator 'endwhile'.", 1, 1},
        ErrorCase{"endForInsideIf", "If x Then\nEndFor\nEndIf", "Unexpected block terminator 'EndFor'.", 2, 1},
        ErrorCase{"forWithoutTo", "For i = 1 5\nEndFor", "Expected 'To' in the For loop.", 1, 11},
        ErrorCase{"forWithoutVariable", "For = 1 To 2\nEndFor", "Expected a loop variable after 'For'.", 1, 5},
        ErrorCase{"forWithoutEquals", "For i 1 To 2\nEndFor", "Expected '=' after the For variable.", 1, 7},
        ErrorCase{"forWithoutEndFor", "For i = 1 To 2\nx = i", "Expected 'EndFor' to close the For loop.", 2, 6},
        ErrorCase{"whileWithoutEndWhile", "While x\n", "Expected 'EndWhile' to close the While loop.", 2, 1},
        ErrorCase{"subWithoutName", "Sub\nEndSub", "Expected a subroutine name after 'Sub'.", 1, 4},
        ErrorCase{"subTrailingComma", "Sub s(a,)\nEndSub", "Expected a parameter name.", 1, 9},
        ErrorCase{"subNumberParameter", "Sub s(1)\nEndSub", "Expected a parameter name.", 1, 7},
        ErrorCase{"subUnclosedParameters", "Sub s(a b)\nEndSub", "Expected ')' after subroutine parameters.", 1, 9},
        ErrorCase{"subWithoutEndSub", "Sub s\n", "Expected 'EndSub' to close the subroutine.", 2, 1},
        ErrorCase{"returnThenClosingWord", "Sub s\nIf x Then Return EndIf\nEndSub",
                  "Unexpected block terminator 'EndSub'.", 3, 1},
        ErrorCase{"exportWithoutName", "Export 5", "Expected a routine or value name after 'Export'.", 1, 8},
        ErrorCase{"exportWithoutEquals", "Export Pi 3", "Exported values use 'Export Name = expression'.", 1, 11},
        ErrorCase{"importNumber", "Import 5", "Import expects a quoted library name or namespace.", 1, 8},
        ErrorCase{"importEmpty", "Import \"  \"\nx = 1", "Import library name cannot be empty.", 1, 12},
        ErrorCase{"importDotted", "Import Foo.Bar", "Expected the end of the statement.", 1, 11},
        ErrorCase{"twoStatementsOnALine", "x = 1 y = 2", "Expected the end of the statement.", 1, 7},
        ErrorCase{"callTarget", "f(1) = 2",
                  "The left side of an assignment must be a variable, property, or array index.", 1, 8},
        ErrorCase{"sumTarget", "(a + 1) = 2",
                  "The left side of an assignment must be a variable, property, or array index.", 1, 11},
        ErrorCase{"literalTarget", "\"s\" = 1",
                  "The left side of an assignment must be a variable, property, or array index.", 1, 7}),
    [](const testing::TestParamInfo<ErrorCase>& p) { return std::string(p.param.name); });

// A missing operand names what was found in its place, including 'newline' and 'end of file'. "x =
// 1 +" fails at the newline, column 8, and "x =" fails at end of text, column 4.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ParserErrors,
    testing::Values(ErrorCase{"trailingArgumentComma", "f(1,)", "Expected an expression, found ')'.", 1, 5},
                    ErrorCase{"leadingArgumentComma", "f(,1)", "Expected an expression, found ','.", 1, 3},
                    ErrorCase{"missingOperandAtLineEnd", "x = 1 +\ny", "Expected an expression, found 'newline'.", 1,
                              8},
                    ErrorCase{"missingOperandAtEnd", "x =", "Expected an expression, found 'end of file'.", 1, 4},
                    ErrorCase{"unclosedParenthesis", "x = (1 + 2", "Expected ')' after expression.", 1, 11},
                    ErrorCase{"unclosedIndex", "x = a[1", "Expected ']' after array index.", 1, 8},
                    ErrorCase{"unclosedArguments", "f(1 2)", "Expected ')' after arguments.", 1, 5},
                    ErrorCase{"memberWithoutName", "x = a.5", "Expected a property or method name after '.'.", 1, 7},
                    ErrorCase{"statementStartsWithSymbol", "* 2", "Expected an expression, found '*'.", 1, 1}),
    [](const testing::TestParamInfo<ErrorCase>& p) { return std::string(p.param.name); });

TEST(Parser, StatementsAreLocatedAtTheirFirstToken)
{
    // The leading blank line and two spaces put the first statement at 2:3. The tab before z = 2
    // counts as one column, giving 4:2.
    const auto statements = BasicParser::parseSource("\n  x = 1\nIf y Then\n\tz = 2\nEndIf", "Unit.sb");
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0]->location, (BasicSourceLocation{"Unit.sb", 2, 3}));
    EXPECT_EQ(statements[1]->location, (BasicSourceLocation{"Unit.sb", 3, 1}));
    const auto& body = statements[1]->as<BasicConditionalStatement>().branches[0].body;
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0]->location, (BasicSourceLocation{"Unit.sb", 4, 2}));
}

TEST(Parser, NamesAreLowerCasedAndInterned)
{
    // Three spellings of one name each keep their written text, while the lowercased form and the
    // interned id are shared, so all three refer to the same id.
    const auto statements = BasicParser::parseSource("Count = COUNT + count", "Main.sb");
    const auto& assignment = statements.at(0)->as<BasicAssignmentStatement>();
    const auto& target = assignment.target->as<BasicVariableExpression>().name;
    const auto& sum = assignment.value->as<BasicBinaryExpression>();
    const auto& left = sum.left->as<BasicVariableExpression>().name;
    EXPECT_EQ(target.written, "Count");
    EXPECT_EQ(left.written, "COUNT");
    EXPECT_EQ(target.lowercased, "count");
    EXPECT_NE(target.id, BasicNameTable::noName);
    EXPECT_EQ(target.id, left.id);
    EXPECT_EQ(BasicNameTable::text(target.id), "count");
    // Case folding covers non-ASCII letters: interning "ÄPFEL" by name gives the same id as
    // "äpfel".
    EXPECT_EQ(BasicNameTable::internName("ÄPFEL"), BasicNameTable::intern("äpfel"));
}

TEST(Parser, OperatorsKeepTheirKind)
{
    // A lower-case word operator still maps to mod, and its written text is kept.
    const auto statements = BasicParser::parseSource("x = a mod b", "Main.sb");
    const auto& value = statements.at(0)->as<BasicAssignmentStatement>().value->as<BasicBinaryExpression>();
    EXPECT_EQ(value.op, BasicBinaryOperator::mod);
    EXPECT_EQ(value.operatorText, "mod");
}

TEST(Parser, PrecedenceTable)
{
    // Levels run from 1 for Or to 7 for ^, and words match in any case. Brackets, the dot, the
    // comma and the unary Not are not binary operators, so they yield no level.
    const std::vector<std::pair<std::string, std::optional<int>>> table = {{"or", 1},
                                                                           {"OR", 1},
                                                                           {"and", 2},
                                                                           {"=", 3},
                                                                           {"==", 3},
                                                                           {"<>", 3},
                                                                           {"<", 4},
                                                                           {">", 4},
                                                                           {"<=", 4},
                                                                           {">=", 4},
                                                                           {"+", 5},
                                                                           {"-", 5},
                                                                           {"*", 6},
                                                                           {"/", 6},
                                                                           {"%", 6},
                                                                           {"Mod", 6},
                                                                           {"^", 7},
                                                                           {"(", std::nullopt},
                                                                           {")", std::nullopt},
                                                                           {"[", std::nullopt},
                                                                           {"]", std::nullopt},
                                                                           {".", std::nullopt},
                                                                           {",", std::nullopt},
                                                                           {"not", std::nullopt}};
    for (const auto& [text, expected] : table) EXPECT_EQ(BasicParser::precedence(text), expected) << text;
}

// Nesting deeper than the guard ends in a language error, never in a stack overflow.
TEST(Parser, DeepNestingIsALanguageError)
{
    // 100,000 is far past the 1000-level limit named in the message. Each source drives a
    // different path: parentheses, unary minus, a + chain, a ^ chain, member and call chains,
    // unclosed indexes, Not, and unclosed If and While blocks. For the unclosed forms the depth
    // error is reported rather than the missing terminator.
    const int depth = 100'000;
    const std::vector<std::string> sources = {
        "x = " + std::string(depth, '(') + "1" + std::string(depth, ')'),
        "x = " + std::string(depth, '-') + "1",
        [&] {
            std::string s = "x = 1";
            for (int i = 0; i < depth; ++i) s += " + 1";
            return s;
        }(),
        [&] {
            std::string s = "x = 2";
            for (int i = 0; i < depth; ++i) s += " ^ 2";
            return s;
        }(),
        [&] {
            std::string s = "x = a";
            for (int i = 0; i < depth; ++i) s += ".b";
            return s;
        }(),
        [&] {
            std::string s = "x = f";
            for (int i = 0; i < depth; ++i) s += "()";
            return s;
        }(),
        [&] {
            std::string s;
            for (int i = 0; i < depth; ++i) s += "a[";
            return s;
        }(),
        [&] {
            std::string s;
            for (int i = 0; i < depth; ++i) s += "Not ";
            return s + "x";
        }(),
        [&] {
            std::string s;
            for (int i = 0; i < depth; ++i) s += "If x Then\n";
            return s;
        }(),
        [&] {
            std::string s;
            for (int i = 0; i < depth; ++i) s += "While x\n";
            return s;
        }(),
    };
    // ADD_FAILURE is used instead of FAIL so the remaining sources are still tried. Only the first
    // 20 characters are printed, to keep failure messages short.
    for (const auto& source : sources) {
        try {
            BasicParser::parseSource(source, "Main.sb");
            ADD_FAILURE() << "no error for " << source.substr(0, 20);
        } catch (const BasicLanguageError& error) {
            EXPECT_EQ(error.message, "The program nests blocks or expressions more than 1000 levels deep.")
                << source.substr(0, 20);
        }
    }
}

TEST(Parser, NestingWithinTheGuardParses)
{
    // 300 If blocks around an expression in 300 parentheses stay inside the guard. So does a
    // 900-term + chain, just under the 1000 limit that 100,000 terms went past.
    const int depth = 300;
    std::string blocks;
    for (int i = 0; i < depth; ++i) blocks += "If x Then\n";
    blocks += "y = " + std::string(depth, '(') + "1" + std::string(depth, ')') + "\n";
    for (int i = 0; i < depth; ++i) blocks += "EndIf\n";
    EXPECT_NO_THROW(BasicParser::parseSource(blocks, "Main.sb"));

    std::string chain = "x = 1";
    for (int i = 0; i < 900; ++i) chain += " + 1";
    EXPECT_NO_THROW(BasicParser::parseSource(chain, "Main.sb"));
}

} // namespace
