/*
 * Checks BasicInterpreter::validate, which reads a source text without running it and returns a
 * list of diagnostics. The helper validated turns that list into a single report text. The
 * parameterised suite pairs small programs with their exact reports, which fixes the position
 * rules: columns count user-perceived characters, CR, LF and CRLF each end a line, and only the
 * first error is reported. Further tests cover the source name in the report, leaving the global
 * name table untouched, random and very large inputs, and concurrent calls from several threads.
 */
#include "Foundation/BasicNameTable.hpp"
#include "Interpreter/BasicInterpreter.hpp"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace {

// The report of the one diagnostic, or "" when there is none.
std::string validated(std::string_view source, const std::string& sourceName = "Main.sb")
{
    const auto diagnostics = BasicInterpreter::validate(source, sourceName);
    // Every caller also checks the at-most-one rule, so two diagnostics fail here even when the
    // first report matches.
    EXPECT_LE(diagnostics.size(), 1u);
    return diagnostics.empty() ? "" : diagnostics.front().description();
}

// One table row: name becomes the test-name suffix through the lambda at the end of the
// instantiation, and an empty expected means no diagnostic at all.
struct ValidateCase {
    const char* name;
    std::string source;
    std::string expected;
};

class Validate : public testing::TestWithParam<ValidateCase> { };

TEST_P(Validate, ReportsAtMostOneDiagnostic)
{
    EXPECT_EQ(validated(GetParam().source), GetParam().expected) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Validate,
    testing::Values(
        ValidateCase{"emptyText", "", ""},
        ValidateCase{"missingModuleIsNotResolved", "Import \"NoSuchModule\"\nNoSuchModule.Run()", ""},
        ValidateCase{"fullProgram",
                     "' Sum of the first ten numbers\r\n"
                     "sum = 0\r\n"
                     "For i = 1 To 10\r\n"
                     "  sum = sum + i\r\n"
                     "EndFor\r\n"
                     "TextWindow.WriteLine(\"Sum: \" + sum)\r\n",
                     ""},
        ValidateCase{"ifWithoutEndIf", "x = 1\nIf x Then\n",
                     "Error at Main.sb:3:1: Expected 'EndIf' to close the If block."},
        ValidateCase{"forWithoutTo", "For i = 1 5\nEndFor", "Error at Main.sb:1:11: Expected 'To' in the For loop."},
        ValidateCase{"subWithoutName", "Sub\nEndSub", "Error at Main.sb:1:4: Expected a subroutine name after 'Sub'."},
        ValidateCase{"danglingEndWhile", "x = 1\n  EndWhile",
                     "Error at Main.sb:2:3: Unexpected block terminator 'EndWhile'."},
        ValidateCase{"noBreakSpace", "x =\u00A01", "Error at Main.sb:1:4: Unexpected character '\u00A0'."},
        ValidateCase{"accentCountsOnce", "caf\u0065\u0301 = 1 :", "Error at Main.sb:1:10: Unexpected character ':'."},
        ValidateCase{"crlfLineNumbers", "a = 1\r\nb = 2\r\nc = \"x\r\n",
                     "Error at Main.sb:3:5: Unterminated string literal."},
        ValidateCase{"loneCrLineNumbers", "a = 1\rb = 2\rc = \"x\r",
                     "Error at Main.sb:3:5: Unterminated string literal."},
        ValidateCase{"firstErrorWins", "x = 1 +\ny = )",
                     "Error at Main.sb:1:8: Expected an expression, found 'newline'."},
        ValidateCase{"lexErrorBeforeParseError", "If x\n;", "Error at Main.sb:2:1: Unexpected character ';'."}),
    [](const testing::TestParamInfo<ValidateCase>& p) { return std::string(p.param.name); });

TEST(ValidateEntry, UsesTheGivenSourceName)
{
    // The given name appears verbatim in the report, folder part included.
    EXPECT_EQ(validated("EndIf", "Lib/Util.sb"), "Error at Lib/Util.sb:1:1: Unexpected block terminator 'EndIf'.");
    const auto diagnostics = BasicInterpreter::validate("EndIf", "Lib.sb");
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].severity, BasicDiagnostic::Severity::error);
    EXPECT_EQ(diagnostics[0].sourceName, "Lib.sb");
    // There is no execution context, since validate reports without running the program.
    EXPECT_FALSE(diagnostics[0].executionContext.has_value());
}

TEST(ValidateEntry, LeavesTheNameTableAlone)
{
    // The name is only assigned inside the program text; the lookup below uses its lower-cased
    // spelling.
    const std::string name = "validateOnlyName_7f3a";
    BasicInterpreter::validate(name + " = 1", "Main.sb");
    EXPECT_EQ(BasicNameTable::find("validateonlyname_7f3a"), BasicNameTable::noName);
}

// Arbitrary bytes never crash and give zero or one diagnostic.
TEST(ValidateEntry, ArbitraryBytes)
{
    // Keywords, operators and line breaks, mixed with nine raw bytes. The explicit length 9 keeps
    // the embedded NUL, where a plain C-string constructor would stop.
    const std::string alphabet =
        std::string("If Then EndIf For To Step EndFor While EndWhile Sub EndSub Import Export "
                    "Return Not And Or Mod x y 1 2.5 \"s\\\" ' ( ) [ ] . , = <> <= + - * / ^ \n\r\t") +
        std::string("\0\xFF\xC3\xA9\xE2\x80\xAF\xCC\x81", 9);
    // A fixed seed makes every run generate the same 3000 sources, so a failure reproduces.
    std::mt19937 random(20240613);
    for (int round = 0; round < 3000; ++round) {
        std::string source;
        const int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i) {
            // About one character in four is a fully random byte; the rest are drawn from the
            // alphabet.
            if (random() % 4 == 0)
                source += static_cast<char>(random() % 256);
            else
                source += alphabet[random() % alphabet.size()];
        }
        const auto diagnostics = BasicInterpreter::validate(source, "Fuzz.sb");
        ASSERT_LE(diagnostics.size(), 1u);
        if (!diagnostics.empty()) {
            EXPECT_FALSE(diagnostics[0].message.empty());
            EXPECT_GE(diagnostics[0].line, 1);
            EXPECT_GE(diagnostics[0].column, 1);
        }
    }
}

TEST(ValidateEntry, HugeInputs)
{
    std::string program;
    // Builds 100,000 lines, each with a non-ASCII string literal, an indexed variable and a
    // trailing comment; all of it must validate with no diagnostic.
    for (int i = 0; i < 100'000; ++i)
        program += "x" + std::to_string(i % 97) + " = \"na\u00EFve " + std::to_string(i) + "\" + y[i] ' comment\n";
    EXPECT_EQ(validated(program), "");
    EXPECT_EQ(validated(std::string(4'000'000, ' ') + "x"), "");
    // Invalid UTF-8 is reported as the replacement character, at the first byte, 1:1.
    EXPECT_EQ(validated(std::string(200'000, '\xFF')), "Error at Main.sb:1:1: Unexpected character '\uFFFD'.");
}

TEST(ValidateEntry, RunsOnManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so results needs no locking.
    std::vector<std::string> results(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &results] {
            for (int i = 0; i < 200; ++i)
                results[t] = validated("If \u00E9t\u00E9" + std::to_string(t) + " Then\ny = 1\n");
        });
    for (auto& thread : threads) thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, "Error at Main.sb:3:1: Expected 'EndIf' to close the If block.");
}

} // namespace
