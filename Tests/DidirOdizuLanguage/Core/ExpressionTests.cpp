// Expression evaluation: operators and their mixing rules, comparisons, indexes, runtime messages.
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

// One row of the table: the expression is pasted inside a TextWindow.WriteLine call and the run's
// whole output must equal the expected text built from printed.
struct ExpressionCase {
    const char* expression;
    const char* printed; // what TextWindow.WriteLine prints, or "error: <message>"
};

// The fixture holds no state of its own; each INSTANTIATE_TEST_SUITE_P below adds a named group of
// rows to it.
class ExpressionTable : public ::testing::TestWithParam<ExpressionCase> { };

TEST_P(ExpressionTable, PrintsExpectedText)
{
    const ExpressionCase& c = GetParam();
    const std::string result = runProgram(std::string("TextWindow.WriteLine(") + c.expression + ")");
    // A finished WriteLine ends in a newline, but a failed run yields only its error text, so the
    // newline is added only to non-error rows: "10 / 2" expects "5\n", while "1 / 0" expects
    // "error: Division by zero." unchanged.
    const std::string expected =
        std::string(c.printed).starts_with("error: ") ? c.printed : std::string(c.printed) + "\n";
    // Streaming the expression makes a failing row name itself in the test output.
    EXPECT_EQ(result, expected) << c.expression;
}

// These rows pin number rules. ^ groups to the right, so 2 ^ 3 ^ 2 is 2 ^ 9 = 512, not 64. Unary
// minus binds looser than ^, so -2 ^ 2 is -4. Mod and % keep the sign of the left side. Operator
// words ignore case. Large and small results switch to exponent form. A zero divisor is reported
// even when the left side is text. An unassigned name such as y reads as empty text, so its error
// quotes ''.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, ExpressionTable,
    ::testing::Values(ExpressionCase{"0.1 + 0.2", "0.30000000000000004"}, ExpressionCase{"10 / 2", "5"},
                      ExpressionCase{"1 / 3", "0.3333333333333333"}, ExpressionCase{"2 ^ 3 ^ 2", "512"},
                      ExpressionCase{"-2 ^ 2", "-4"}, ExpressionCase{"0 ^ 0", "1"},
                      ExpressionCase{"(-8) ^ (1/3)", "nan"}, ExpressionCase{"1 + 2 * 3", "7"},
                      ExpressionCase{"10 - 4 - 3", "3"}, ExpressionCase{"-7 Mod 3", "-1"},
                      ExpressionCase{"7 mod -3", "1"}, ExpressionCase{"5.5 % 2", "1.5"},
                      ExpressionCase{"2 ^ 63", "9.223372036854776e+18"}, ExpressionCase{"-0", "0"},
                      ExpressionCase{"0.00001", "1e-05"}, ExpressionCase{"1 / 0", "error: Division by zero."},
                      ExpressionCase{"\"a\" / 0", "error: Division by zero."},
                      ExpressionCase{"\"a\" / 2", "error: Division requires a number; received 'a'."},
                      ExpressionCase{"7 % 0", "error: Modulo by zero."},
                      ExpressionCase{"7 Mod 0", "error: Modulo by zero."},
                      ExpressionCase{"\"abc\" - 1", "error: Subtraction requires a number; received 'abc'."},
                      ExpressionCase{"y - 1", "error: Subtraction requires a number; received ''."},
                      ExpressionCase{"-\"x\"", "error: Unary minus requires a number; received 'x'."},
                      ExpressionCase{"+\"x\"", "error: Unary plus requires a number; received 'x'."},
                      ExpressionCase{"\"2\" ^ \"x\"", "error: Exponentiation requires a number; received 'x'."},
                      ExpressionCase{"\"3\" * \"x\"", "error: Multiplication requires a number; received 'x'."}));

// + joins as text whenever one side is text, even numeric-looking text ("5" + 3 is 53), while -
// and * convert such text to numbers. Unassigned names act as empty: with a number they give that
// number, and two of them give 0.
INSTANTIATE_TEST_SUITE_P(Addition, ExpressionTable,
                         ::testing::Values(ExpressionCase{"\"5\" + 3", "53"}, ExpressionCase{"\"5\" - 3", "2"},
                                           ExpressionCase{"\"5\" * \"2\"", "10"}, ExpressionCase{"True + True", "2"},
                                           ExpressionCase{"True + \"x\"", "Truex"}, ExpressionCase{"y + 1", "1"},
                                           ExpressionCase{"y + z", "0"}, ExpressionCase{"y + \"t\"", "t"},
                                           ExpressionCase{"y + True", "1"}, ExpressionCase{"1.5 + \"\"", "1.5"}));

// = compares as numbers when both sides read as numbers ("01", "1.0"), but a leading space stops
// that. Text equality is case-sensitive. < orders digits inside text by value ("file10" > "file9")
// and letters before case ("apple" < "Banana"). 0/0 raises an error instead of giving NaN.
// Composed and decomposed é are equal.
INSTANTIATE_TEST_SUITE_P(
    Comparison, ExpressionTable,
    ::testing::Values(ExpressionCase{"1 = \"1\"", "True"}, ExpressionCase{"\"01\" = 1", "True"},
                      ExpressionCase{"\" 1\" = 1", "False"}, ExpressionCase{"\"a\" = \"A\"", "False"},
                      ExpressionCase{"True = \"True\"", "True"}, ExpressionCase{"True = 1", "True"},
                      ExpressionCase{"\"\" = y", "True"}, ExpressionCase{"1 = \"1.0\"", "True"},
                      ExpressionCase{"\"10\" < \"9\"", "False"}, ExpressionCase{"\"apple\" < \"Banana\"", "True"},
                      ExpressionCase{"\"file10\" > \"file9\"", "True"}, ExpressionCase{"\"abc\" < 5", "False"},
                      ExpressionCase{"(0/0 = 0/0)", "error: Division by zero."}, ExpressionCase{"1 <> 2", "True"},
                      ExpressionCase{"3 >= 3", "True"}, ExpressionCase{"3 <= 2", "False"},
                      ExpressionCase{"2 == 2", "True"}, ExpressionCase{"\"e\u0301\" = \"\u00e9\"", "True"}));

// And and Or skip their right side once the left decides the result, otherwise the 1 / 0 would
// print a division error. 0, -0 and "" count as false. Not binds looser than =, so Not 1 = 2 is
// Not (1 = 2).
INSTANTIATE_TEST_SUITE_P(Logic, ExpressionTable,
                         ::testing::Values(ExpressionCase{"False And (1 / 0 = 1)", "False"},
                                           ExpressionCase{"True Or (1 / 0 = 1)", "True"},
                                           ExpressionCase{"\"False\" And True", "True"},
                                           ExpressionCase{"Not 0", "True"}, ExpressionCase{"Not \"\"", "True"},
                                           ExpressionCase{"Not -0", "True"}, ExpressionCase{"True AND 0", "False"},
                                           ExpressionCase{"0 oR \"x\"", "True"}, ExpressionCase{"Not 1 = 2", "True"}));

// 0 ^ -1 yields infinity instead of an error, and infinity minus itself gives NaN, because 0/0
// would raise. NaN then compares greater from either side and equal to itself.
TEST(ExpressionTest, NaNComparesGreaterOnBothSidesAndEqualToItself)
{
    EXPECT_EQ(runProgram("n = 0 ^ -1 - 0 ^ -1\n"
                         "TextWindow.WriteLine(n)\n"
                         "TextWindow.WriteLine(n > 5)\n"
                         "TextWindow.WriteLine(5 > n)\n"
                         "TextWindow.WriteLine(n = n)"),
              "nan\nTrue\nTrue\nTrue\n");
}

// Indexing a number, a text or a missing key gives empty. b["1"] and b[1.0] reach the same element
// as b[1], so their sum is 2 + 2 = 4. "abc"[1] + 0 is empty plus a number, which gives 0.
TEST(ExpressionTest, IndexReadsGiveNullForMissingElementsAndNonArrays)
{
    EXPECT_EQ(runProgram("a = 5\n"
                         "TextWindow.WriteLine(\"[\" + a[1] + \"]\")\n"
                         "b[1] = 2\n"
                         "TextWindow.WriteLine(\"[\" + b[\"x\"] + \"]\")\n"
                         "TextWindow.WriteLine(b[\"1\"] + b[1.0])\n"
                         "TextWindow.WriteLine(\"abc\"[1] + 0)"),
              "[]\n[]\n4\n0\n");
}

TEST(ExpressionTest, IndexIsEvaluatedBeforeTheBase)
{
    // The index call runs before the base call: the output order shows it.
    EXPECT_EQ(runProgram("Sub Base\n TextWindow.Write(\"base \")\n a[1] = 9\n Return a\nEndSub\n"
                         "Sub Key\n TextWindow.Write(\"key \")\n Return 1\nEndSub\n"
                         "TextWindow.WriteLine(Base()[Key()])"),
              "key base 9\n");
}

// Integer keys print first, in numeric order (-1, 2, 10), then text keys. A nested array prints
// its own text inline, so a[1] holding "2=v;" makes a print as "1=2=v;;".
TEST(ExpressionTest, ArrayPrintsKeysIntegerFirstThenLocalizedOrder)
{
    EXPECT_EQ(runProgram("a[\"b\"] = \"z\"\na[10] = \"x\"\na[2] = \"y\"\na[-1] = \"w\"\nTextWindow.WriteLine(a)"),
              "-1=w;2=y;10=x;b=z;\n");
    EXPECT_EQ(runProgram("a[1][2] = \"v\"\nTextWindow.WriteLine(a[1])\nTextWindow.WriteLine(a)"), "2=v;\n1=2=v;;\n");
}

TEST(ExpressionTest, ArraysAreValuesAndJoinTextAsTheirArrayText)
{
    // b = a copies, so writing b[1] leaves a[1] at 1. Joined with text or an empty name, an array
    // becomes its array text.
    EXPECT_EQ(
        runProgram("a[1] = 1\nb = a\nb[1] = 2\nTextWindow.WriteLine(a[1] + \" \" + b[1])\n"
                   "TextWindow.WriteLine(a + \"!\")\nTextWindow.WriteLine(y + a)\nTextWindow.WriteLine(a = \"1=1;\")"),
        "1 2\n1=1;!\n1=1;\nTrue\n");
    // With a number on the other side, + tries arithmetic and reports the array text as the
    // non-number.
    EXPECT_EQ(runProgram("a[1] = 1\nTextWindow.WriteLine(a + 1)"),
              "error: Addition requires a number; received '1=1;'.");
}

TEST(ExpressionTest, UnknownOperatorTextIsReported)
{
    RuntimeRun run;
    // evaluateBinary is called directly with an operator the parser would not produce. The rethrow
    // lets EXPECT_THROW still see the error type after the message is checked.
    EXPECT_THROW(
        {
            try {
                run.runtime->evaluateBinary("**", BasicValue::number(1), BasicValue::number(2));
            } catch (const BasicLanguageError& error) {
                EXPECT_EQ(error.message, "Unknown operator '**'.");
                throw;
            }
        },
        BasicLanguageError);
    // Operator words match in any case, so "MOD" behaves like Mod: -7 MOD 3 gives -1.
    EXPECT_EQ(run.runtime->evaluateBinary("MOD", BasicValue::number(-7), BasicValue::number(3)).numberPayload(), -1);
}

// compare is three-way, returning -1, 0 or 1. At equal letters, lower case sorts before upper
// case. Booleans compare with numbers, and an empty value equals "".
TEST(ExpressionTest, CompareTable)
{
    struct Case {
        BasicValue left, right;
        int expected;
    };
    const Case cases[] = {
        {BasicValue::number(1), BasicValue::number(2), -1},
        {BasicValue::text("10"), BasicValue::text("9"), 1},
        {BasicValue::text("abc"), BasicValue::text("ABC"), -1},
        {BasicValue::text("e\u0301"), BasicValue::text("\u00e9"), 0},
        {BasicValue::boolean(true), BasicValue::number(1), 0},
        {BasicValue(), BasicValue::text(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BasicRuntime::compare(c.left, c.right), c.expected)
            << c.left.stringValue() << " vs " << c.right.stringValue();
}

// qualifiedName joins a member chain on a plain name with dots and uses "<expression>" for any
// other base. extensionMember splits at the first dot and gives nullopt when there is no dot or
// the part before it is empty.
TEST(ExpressionTest, QualifiedNamesAndExtensionMembers)
{
    auto program = BasicParser::parseSource("x = GraphicsWindow.MouseDown\ny = a[1].x\n", BasicSourceName("Main.sb"));
    const auto& first = program[0]->as<BasicAssignmentStatement>();
    const auto& second = program[1]->as<BasicAssignmentStatement>();
    EXPECT_EQ(BasicRuntime::qualifiedName(*first.value), "GraphicsWindow.MouseDown");
    EXPECT_EQ(BasicRuntime::qualifiedName(*second.value), "<expression>.x");

    EXPECT_EQ(BasicRuntime::extensionMember("Colors.Red.X"), (std::pair<std::string, std::string>{"Colors", "Red.X"}));
    EXPECT_EQ(BasicRuntime::extensionMember(".X"), std::nullopt);
    EXPECT_EQ(BasicRuntime::extensionMember("Plain"), std::nullopt);
}

TEST(ExpressionTest, VeryDeepExpressionsEndInALanguageErrorNotACrash)
{
    // Expressions nested as deep as the parser allows, evaluated at the bottom of a chain of
    // Sub calls on a thread with a small stack: the interpreter stops with an error.
    std::string nested = "F()";
    // Wraps the call in 900 levels of parentheses.
    for (int i = 0; i < 900; ++i) nested = "(" + nested + " + 1)";
    // d starts empty, which counts as 0, so F recurses while d goes from 0 to 59: 61 nested F
    // calls counting the first.
    const std::string source = "Sub F\n If d < 60 Then\n  d = d + 1\n  x = " + nested + "\n EndIf\nEndSub\nF()\n";
    RuntimeRun run;
    // Sub and call depth are both capped at 64 for this run, just above the 61 nested calls the
    // program makes.
    run.runtime->subroutineDepthLimit = 64;
    run.runtime->activeCallDepthLimit = 64;
    run.program = BasicParser::parseSource(source, BasicSourceName("Main.sb"));
    // A 1 MiB stack: 1024 * 1024 bytes.
    runOnThreadWithStack(1024 * 1024, [&] { run.execute(); });
    EXPECT_EQ(run.errorMessage(),
              "The program nests expressions, blocks or calls too deeply. Execution was stopped to protect "
              "the runtime from stack exhaustion.");
}

} // namespace
