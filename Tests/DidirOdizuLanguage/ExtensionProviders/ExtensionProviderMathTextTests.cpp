// MathPlus, LDMath and TextPlus, reached by their own names and through Math and Text.
#include "ExtensionProviderTestSupport.hpp"

#include "Core/NativeExtensionError.hpp"
#include "ExtensionProviders/MathCompatibilityProvider.hpp"
#include "ExtensionProviders/MathSupplementProvider.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Value = BasicRuntimeValue;

// One case: the expression as the script would write it, and the exact text it must print between
// the brackets.
struct ExpressionCase {
    const char* expression;
    const char* expected;
};

// Evaluates every expression in one run, one output line each.
void expectLines(const std::vector<ExpressionCase>& cases)
{
    // Everything goes into one script so a single run covers every case, and line N of the output
    // belongs to case N.
    std::string source;
    std::string expected;
    for (const auto& testCase : cases) {
        // The brackets make an empty result show as "[]" and expose stray spaces; the extra
        // parentheses make the whole expression evaluate before it is joined to the brackets. For
        // example {"MathPlus.Sign(0)", "0"} becomes TextWindow.WriteLine("[" + (MathPlus.Sign(0))
        // + "]") and expects "[0]".
        source += std::string("TextWindow.WriteLine(\"[\" + (") + testCase.expression + ") + \"]\")\n";
        expected += std::string("[") + testCase.expected + "]\n";
    }
    const auto run = runWithExtensions(source);
    // Any runtime error fails the test, because the output lines after the failing statement could
    // not be trusted.
    EXPECT_EQ(run.error, "");
    // Compare line by line so that a failure names its expression.
    std::istringstream actualLines(run.output), expectedLines(expected);
    std::string actual, wanted;
    for (const auto& testCase : cases) {
        std::getline(actualLines, actual);
        std::getline(expectedLines, wanted);
        EXPECT_EQ(actual, wanted) << testCase.expression;
    }
}

// Runs a single statement and returns only the run's error text, which is empty when the statement
// succeeds.
std::string failure(const std::string& statement) { return runWithExtensions(statement + "\n").error; }

TEST(ExtensionProviderMath, MathPlusMembers)
{
    // Round(-2.5) giving -3 shows that halves round away from zero, and negative decimals round to
    // the left of the point (1234 to 1200). Remainder takes the sign of the dividend. IsNumber
    // rejects empty text and a leading space. ToNumber gives 0 for text that is not a number and
    // accepts a 0x prefix. Math.Convert2Radial(0, 0, 3, 0)[1] is the distance 3, reached through
    // the Math composite, and Exp(0) adds 1 to make 4.
    expectLines({
        {"MathPlus.Round(2.5)", "3"},
        {"MathPlus.Round(-2.5)", "-3"},
        {"MathPlus.RoundWithDecimals(3.14159, 2)", "3.14"},
        {"MathPlus.RoundWithDecimals(1234, -2)", "1200"},
        {"MathPlus.Remainder(-7, 3)", "-1"},
        {"MathPlus.Sign(0)", "0"},
        {"MathPlus.Sign(-0.5)", "-1"},
        {"MathPlus.IsNumber(\"1e3\")", "True"},
        {"MathPlus.IsNumber(\"\")", "False"},
        {"MathPlus.IsNumber(\" 1\")", "False"},
        {"MathPlus.ToNumber(\"abc\")", "0"},
        {"MathPlus.ToNumber(\"0x10\")", "16"},
        {"MathPlus.Max(2, 9) + MathPlus.Min(2, 9)", "11"},
        {"MathPlus.Power(2, 10)", "1024"},
        {"MathPlus.Ceiling(1.2) + MathPlus.Floor(-1.2)", "0"},
        {"MathPlus.GetRandomNumber(3, 3)", "3"},
        {"MathPlus.IsNumberNegative(\"-1\")", "True"},
        {"MathPlus.GetDegrees(MathPlus.Pi)", "180"},
        {"MathPlus.Log(1000)", "3"},
        {"MathPlus.SquareRoot(-1)", "nan"},
        {"Math.Sign(-3)", "-1"},
        {"Math.Exp(0) + Math.Convert2Radial(0, 0, 3, 0)[1]", "4"},
    });
}

TEST(ExtensionProviderMath, LDMathMembers)
{
    // LDMath works in degrees, so ArcTan(1) is 45, and E(0) prints e to 16 significant digits.
    expectLines({
        {"LDMath.ArcTan(1)", "45"},
        {"LDMath.Cos(0)", "1"},
        {"LDMath.E(0)", "2.718281828459045"},
        {"LDMath.Exp(0)", "1"},
    });
    // The provider is called directly so that Sin(30) can be checked within a tolerance instead of
    // as printed text.
    MathCompatibilityProvider ldMath;
    EXPECT_NEAR(ldMath.invoke("Sin", {Value::number(30)})->numberPayload(), 0.5, 1e-12);
    // Each member returns a two-entry array keyed "1" and "2". The numbers show y growing
    // downward: the point (10, -10) is 14.142… away at 45 degrees, 90 degrees with length 10 gives
    // (0, -10), and rotating (10, 0) by 90 degrees about the origin gives (0, 10).
    const struct {
        const char* member;
        std::vector<double> arguments;
        double first, second;
    } pairs[] = {
        {"Convert2Radial", {0, 0, 10, -10}, 14.142135623730951, 45},
        {"Convert2Cartesian", {0, 0, 10, 90}, 0, -10},
        {"Rotate", {0, 0, 10, 0, 90}, 0, 10},
    };
    for (const auto& testCase : pairs) {
        std::vector<Value> arguments;
        for (double argument : testCase.arguments) arguments.push_back(Value::number(argument));
        const auto result = ldMath.invoke(testCase.member, arguments);
        // ASSERT stops the test on the first result that is not an array, before arrayPayload
        // reads it.
        ASSERT_TRUE(result && result->isArray()) << testCase.member;
        const auto& array = result->arrayPayload();
        ASSERT_EQ(array.size(), 2u);
        EXPECT_NEAR(array.at("1").numberPayload(), testCase.first, 1e-9) << testCase.member;
        EXPECT_NEAR(array.at("2").numberPayload(), testCase.second, 1e-9) << testCase.member;
    }
}

TEST(ExtensionProviderMath, NumericArgumentIsCheckedBeforeTheMemberName)
{
    // E with no argument reports a bad numeric argument, not a missing one, so the numeric check
    // also covers absent positions.
    EXPECT_EQ(failure("x = LDMath.E()"), "E expects a numeric argument at position 1.");
    EXPECT_EQ(failure("x = MathPlus.Power(2)"), "Power expects a numeric argument at position 2.");
    // The text "1e999" overflows a double, so it does not count as numeric.
    EXPECT_EQ(failure("x = MathPlus.Abs(\"1e999\")"), "Abs expects a numeric argument at position 1.");
    // MathPlus fails first in the Math composite, so LDMath is never asked.
    EXPECT_EQ(failure("x = Math.Frobnicate(\"a\")"), "Frobnicate expects a numeric argument at position 1.");
    MathSupplementProvider mathPlus;
    // Once the arguments are valid numbers, an unknown name just returns no value, which leaves
    // the composite free to try its next provider.
    EXPECT_EQ(mathPlus.invoke("Frobnicate", {Value::number(1)}), std::nullopt);
    // MathPlus answers PI as a value but has no E value.
    EXPECT_EQ(mathPlus.value("PI"), Value::number(3.141592653589793));
    EXPECT_EQ(mathPlus.value("E"), std::nullopt);
}

TEST(ExtensionProviderMath, RandomNumbersStayWithinTheirBounds)
{
    // Records whether two draws ever differ, which catches a generator that always returns the
    // same number.
    bool sawDifferent = false;
    for (int draw = 0; draw < 200; ++draw) {
        // The bounds are given in reverse order (5, 1), yet every draw must still fall within [1,
        // 5].
        const double value = MathSupplementProvider::randomNumber(5, 1);
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 5);
        sawDifferent = sawDifferent || value != MathSupplementProvider::randomNumber(5, 1);
        // The span from -1e308 to 1e308 is larger than the largest double, yet the draw must still
        // be finite.
        const double wide = MathSupplementProvider::randomNumber(-1e308, 1e308);
        ASSERT_TRUE(std::isfinite(wide));
    }
    EXPECT_TRUE(sawDifferent);
}

TEST(ExtensionProviderText, TextPlusMembers)
{
    // Positions are 1-based and are clamped rather than rejected: start 0 acts as 1, a length past
    // the end stops at the end, and a negative length or a start of 10^300 gives "". GetIndexOf is
    // case-sensitive and gives 0 for no match or an empty search, but IsSubText ignores case. Code
    // points 55296 (a surrogate) and 1114112 (past the Unicode range) give "", and 65.9 is cut to
    // 65. GetLength counts "e" plus a combining accent as one character, and upper-casing "ß"
    // gives "SS". An invalid regex gives False or leaves the text unchanged.
    expectLines({
        {"TextPlus.GetSubText(\"Hello\", 2, 3)", "ell"},
        {"TextPlus.GetSubText(\"Hello\", 0, 2)", "He"},
        {"TextPlus.GetSubText(\"Hello\", 4, 10)", "lo"},
        {"TextPlus.GetSubText(\"Hello\", 2, -1)", ""},
        {"TextPlus.GetSubText(\"Hello\", Math.Power(10, 300), Math.Power(10, 300))", ""},
        {"TextPlus.GetSubTextToEnd(\"Hello\", 9)", ""},
        {"TextPlus.GetSubTextToEnd(\"Hello\", -3)", "Hello"},
        {"TextPlus.InsertSubText(\"abc\", \"X\", 1)", "Xabc"},
        {"TextPlus.InsertSubText(\"abc\", \"X\", 10)", "abcX"},
        {"TextPlus.InsertSubText(\"abc\", \"X\", 3)", "abXc"},
        {"TextPlus.GetIndexOf(\"banana\", \"na\")", "3"},
        {"TextPlus.GetIndexOf(\"banana\", \"NA\")", "0"},
        {"TextPlus.GetIndexOf(\"banana\", \"\")", "0"},
        {"TextPlus.IsSubText(\"banana\", \"NA\")", "True"},
        {"TextPlus.GetCharacterCode(\"A\")", "65"},
        {"TextPlus.GetCharacterCode(\"é\", 1)", "233"},
        {"TextPlus.GetCharacterCode(\"ab\", 3)", "0"},
        {"TextPlus.GetCharacter(55296)", ""},
        {"TextPlus.GetCharacter(65.9)", "A"},
        {"TextPlus.GetCharacter(1114112)", ""},
        {"TextPlus.IsLower(\"abc1\")", "True"},
        {"TextPlus.IsLower(\"123\")", "False"},
        {"TextPlus.IsUpper(\"ABC\")", "True"},
        {"TextPlus.RegexIsMatch(\"abc\", \"(\")", "False"},
        {"TextPlus.RegexIsMatch(\"abc\", \"b+\")", "True"},
        {"TextPlus.RegexReplace(\"a1b2\", \"[0-9]\", \"#\")", "a#b#"},
        {"TextPlus.RegexReplace(\"ab\", \"(a)(b)\", \"$2$1\")", "ba"},
        {"TextPlus.RegexReplace(\"a1\", \"(\", \"#\")", "a1"},
        {"TextPlus.ReplaceSubText(\"aaa\", \"\", \"b\")", "aaa"},
        {"TextPlus.ReplaceSubText(\"a-b-c\", \"-\", \"+\")", "a+b+c"},
        {"TextPlus.RemoveSubText(\"a-b-c\", \"-\")", "abc"},
        {"TextPlus.IsDigit(\"\")", "False"},
        {"TextPlus.IsDigit(\"12½٣\")", "True"},
        {"TextPlus.IsLetter(\"Zoë\")", "True"},
        {"TextPlus.IsEmpty(\"\")", "True"},
        {"TextPlus.IsNumber(\"-2.5e3\")", "True"},
        {"TextPlus.GetLength(\"e\u0301x\")", "2"},
        {"TextPlus.StartsWith(\"Hello\", \"\")", "True"},
        {"TextPlus.StartsWith(\"Hello\", \"hell\")", "False"},
        {"TextPlus.EndsWith(\"Hello\", \"lo\")", "True"},
        {"TextPlus.EndsWith(\"lo\", \"Hello\")", "False"},
        {"TextPlus.ConvertToUpperCase(\"straße\")", "STRASSE"},
        {"TextPlus.Append(\"a\", 1)", "a1"},
        {"Text.ConvertToUpperCase(\"x\") + Text.IsEmpty(\"\")", "XTrue"},
    });
}

TEST(ExtensionProviderText, MissingFirstArgumentFailsForEveryName)
{
    // A missing first argument is reported even for a name that does not exist, and through the
    // Text composite as well.
    EXPECT_EQ(failure("x = TextPlus.GetLength()"), "GetLength is missing argument 1.");
    EXPECT_EQ(failure("x = Text.NoSuchThing()"), "NoSuchThing is missing argument 1.");
    // A wrong argument type is reported by its position, here the start given as text.
    EXPECT_EQ(failure("x = TextPlus.GetSubText(\"abc\", \"one\", 2)"),
              "GetSubText expects a numeric argument at position 2.");
}

} // namespace
