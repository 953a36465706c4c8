// The compiled engine: evaluation order around calls, Sub windows, quiet stops inside Subs,
// code compiled anew for a new program and a cancel from another thread.
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <thread>

namespace {

// One named program and its expected result for the parameterised engine tests.
struct EngineCase {
    const char* name;
    const char* source;
    const char* output; // output, then "error: <message>" when the run fails
};

// Every suite instantiated below runs its programs through the same single check.
class EnginePrograms : public ::testing::TestWithParam<EngineCase> { };

TEST_P(EnginePrograms, ProduceTheirOutput)
{
    // runProgram gives the output, and the case name is streamed so a failure shows which program
    // broke.
    EXPECT_EQ(runProgram(GetParam().source), GetParam().output) << GetParam().name;
}

// gtest uses this as the test's parameter name, so each name must be unique and made only of
// letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<EngineCase>& info) { return info.param.name; }

// Bump adds 10 to x and gives 5.
#define BUMP "Sub Bump\n x = x + 10\n Return 5\nEndSub\n"

// Operands are read left to right, before a call further right can change them. In the first case
// x is read as 1, Bump then makes x 11 and gives 5, so y is 6 and the output is "6 11". With And
// and Or the right side is skipped once the left side decides the result, so S never writes "s".
// An unset u reads as empty text, so u + 1 is 1 and u = "" is True.
INSTANTIATE_TEST_SUITE_P(
    Order, EnginePrograms,
    ::testing::Values(
        EngineCase{"LeftOperandIsReadBeforeTheCallOnItsRight",
                   BUMP "x = 1\ny = x + Bump()\nTextWindow.Write(y + \" \" + x)", "6 11"},
        EngineCase{"ComparisonReadsItsLeftOperandFirst",
                   BUMP "x = 1\nIf x < Bump() - 4 Then\n TextWindow.Write(\"no\")\nEndIf\nTextWindow.Write(x)", "11"},
        EngineCase{"KeyBeforeArray", BUMP "x = 1\na[5] = \"k\"\nTextWindow.Write(a[Bump()] + x)", "k11"},
        EngineCase{"AssignedValueBeforeTheKeys",
                   "Sub K\n TextWindow.Write(\"k\")\n Return 1\nEndSub\nSub V\n TextWindow.Write(\"v\")\n Return "
                   "2\nEndSub\na[K()][K()] = V()\nTextWindow.Write(a[1][1])",
                   "vkk2"},
        EngineCase{"AndOrSkipTheirRightSide",
                   "Sub S\n TextWindow.Write(\"s\")\n Return \"True\"\nEndSub\nx = 0 And S()\ny = \"True\" Or "
                   "S()\nTextWindow.Write(x + \" \" + y)\nIf 1 = 2 And S() Then\nEndIf",
                   "False True"},
        EngineCase{"UnsetVariablesReadAsNothing", "TextWindow.Write(\"[\" + u + \"]\" + (u + 1) + (u = \"\"))",
                   "[]1True"}),
    caseName);

// A Sub's parameters are local and every other name it uses is global: P(4) doubles n to 8 and
// sets the global g to 8, while the caller's n stays 1. A Sub changes only its own copy of an
// array passed to it, so a[1] stays 1. Program.End inside a Sub lets the calling statement finish
// writing "xy", but "z" never runs. The argument count is checked only after A() has run and
// written "a".
INSTANTIATE_TEST_SUITE_P(
    Subs, EnginePrograms,
    ::testing::Values(
        EngineCase{
            "ParametersShadowGlobalsOthersAreGlobal",
            "Sub P(n)\n n = n * 2\n g = n\n Return n\nEndSub\nn = 1\nTextWindow.Write(P(4) + \" \" + n + \" \" + "
            "g)",
            "8 1 8"},
        EngineCase{"AnArrayParameterIsTheCallersCopy",
                   "Sub Change(list)\n list[1] = 9\n Return list[1]\nEndSub\na[1] = 1\nTextWindow.Write(Change(a) + "
                   "\" \" + a[1])",
                   "9 1"},
        EngineCase{
            "RecursionKeepsEachCallsParameters",
            "Sub F(n)\n If n < 2 Then\n  Return n\n EndIf\n Return F(n - 1) + F(n - 2)\nEndSub\nTextWindow.Write("
            "F(15))",
            "610"},
        EngineCase{"ASubEndingWithoutReturnGivesNothing",
                   "Sub N\n t = 1\nEndSub\nTextWindow.Write(\"[\" + N() + \"]\")", "[]"},
        EngineCase{"ReturnInALoopLeavesTheSubAndItsLoop",
                   "Sub Find\n For i = 1 To 10\n  While 1\n   Return i\n  EndWhile\n EndFor\nEndSub\nTextWindow.Write("
                   "Find() + Find())",
                   "2"},
        EngineCase{"ReturnAtTheTopEndsTheProgram",
                   "For i = 1 To 3\n TextWindow.Write(i)\n If i = 2 Then\n  Return\n EndIf\nEndFor\nTextWindow.Write("
                   "\"x\")",
                   "12"},
        EngineCase{
            "TextAppendedToAParameter",
            "Sub T(s)\n For i = 1 To 3\n  s = s + i + \",\"\n EndFor\n Return s\nEndSub\nTextWindow.Write(T(\">\"))",
            ">1,2,3,"},
        EngineCase{"EndInsideASubLetsTheCallingStatementFinish",
                   "Sub Stop\n Program.End()\n TextWindow.Write(\"after\")\nEndSub\nTextWindow.Write(\"x\" + Stop() + "
                   "\"y\")\nTextWindow.Write(\"z\")",
                   "xy"},
        EngineCase{
            "EndInALoopStopsBeforeTheNextStatement",
            "i = 0\nWhile 1\n i = i + 1\n If i = 5 Then\n  Program.End()\n EndIf\n TextWindow.Write(i)\nEndWhile",
            "1234"},
        EngineCase{"AResultLandsInAParameter",
                   "Sub Half(n)\n Return n / 2\nEndSub\nSub Q(n)\n n = Half(n)\n n = Half(n)\n Return n\nEndSub\n"
                   "TextWindow.Write(Q(12))",
                   "3"},
        EngineCase{"AGlobalGivenBackIntoItself",
                   "Sub G\n x = x + \" and more\"\n Return x\nEndSub\nx = \"a text too long to be held inline\"\nx = "
                   "G()\nx = G()\nTextWindow.Write(x)",
                   "a text too long to be held inline and more and more"},
        EngineCase{
            "ASubWithoutAResultEmptiesItsDestination",
            "Sub N\nEndSub\nSub R\n Return\nEndSub\nx = 5\nx = N()\ny = 6\ny = R()\nTextWindow.Write(\"[\" + x + "
            "y + \"]\")",
            "[]"},
        EngineCase{"ArgumentCountIsCheckedAfterTheArguments",
                   "Sub G(a, b)\nEndSub\nSub A\n TextWindow.Write(\"a\")\nEndSub\nG(A())",
                   "aerror: Subroutine 'G' expects 2 argument(s), received 1."}),
    caseName);

// Each assignment replaces whatever the variable held before, whether a long text or an array. In
// the second case, the second pass sets t to the 1 that a held from the first pass, sets a to 2
// and copies t into u, so s + a + t + u gives "ab211".
INSTANTIATE_TEST_SUITE_P(
    Values, EnginePrograms,
    ::testing::Values(
        EngineCase{"ANumberResultReplacesATextOrAnArray",
                   "s = \"a text too long to be held inline\" + 1\na[1] = s\nFor i = 1 To 2\n s = i * 2\n "
                   "a = s + 1\n t = a - 1\nEndFor\nTextWindow.Write(s + \" \" + a + \" \" + t)",
                   "4 5 4"},
        EngineCase{"ACopiedShortValueReplacesATextOrAnArray",
                   "s = \"a text too long to be held inline\"\na[1] = s\nt = s\nFor i = 1 To 2\n s = "
                   "\"ab\"\n t = a\n a = i\n u = t\nEndFor\nTextWindow.Write(s + a + t + u)",
                   "ab211"}),
    caseName);

// A number written as the right operand takes a shorter path than the same number in a
// variable; both must give the same results and messages.
struct NumberOperandCase {
    const char* left; // an expression
    // An operator spelled as in the program, such as Mod or <>.
    const char* op;
    const char* right; // a number as written
    // The same expected output applies to both program forms.
    const char* output;
};

class NumberOperands : public ::testing::TestWithParam<NumberOperandCase> { };

TEST_P(NumberOperands, ActAsTheSameNumberInAVariable)
{
    const NumberOperandCase& c = GetParam();
    // The written program puts the number literally both in a Write and in an If condition, so "
    // yes" is added only when the condition holds. For 7 Mod 3 the result is 1, which holds,
    // giving "1 yes".
    const std::string written = std::string("x = ") + c.left + "\nTextWindow.Write(x " + c.op + " " + c.right +
        ")\nIf x " + c.op + " " + c.right + " Then\n TextWindow.Write(\" yes\")\nEndIf";
    // The stored form first moves the number into k, so both operand paths compute the same
    // expression.
    const std::string stored = std::string("x = ") + c.left + "\nk = " + c.right + "\nTextWindow.Write(x " + c.op +
        " k)\nIf x " + c.op + " k Then\n TextWindow.Write(\" yes\")\nEndIf";
    EXPECT_EQ(runProgram(written), c.output) << written;
    EXPECT_EQ(runProgram(stored), c.output) << stored;
}

// 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so it reads as an even number
// and Mod 2 gives 0. For 0/0 the error comes from the left expression, before the comparison runs.
INSTANTIATE_TEST_SUITE_P(
    Engine, NumberOperands,
    ::testing::Values(NumberOperandCase{"7", "Mod", "3", "1 yes"}, NumberOperandCase{"-6", "Mod", "3", "0"},
                      NumberOperandCase{"7", "Mod", "0", "error: Modulo by zero."},
                      NumberOperandCase{"7", "/", "0", "error: Division by zero."},
                      NumberOperandCase{"\"12\"", "*", "2", "24 yes"},
                      NumberOperandCase{"\"q\"", "-", "1", "error: Subtraction requires a number; received 'q'."},
                      NumberOperandCase{"\"a\"", "+", "1", "a1 yes"}, NumberOperandCase{"u", "+", "1", "1 yes"},
                      NumberOperandCase{"\"10\"", "=", "10", "True yes"},
                      NumberOperandCase{"\"abc\"", "<", "1", "False"},
                      NumberOperandCase{"0/0", "=", "0", "error: Division by zero."},
                      NumberOperandCase{"9007199254740993", "Mod", "2", "0"},
                      NumberOperandCase{"3", "<>", "3", "False"}, NumberOperandCase{"2.5", ">=", "2.5", "True yes"}));

// One RuntimeRun runs four programs and its output accumulates. The fourth run prints 4, not 3,
// because the new definition of S is compiled anew for that program.
TEST(EngineTest, ANewProgramInTheSameListRunsItsOwnCode)
{
    RuntimeRun run;
    run.run("TextWindow.Write(1)");
    run.run("TextWindow.Write(2)");
    run.run("Sub S\n TextWindow.Write(3)\nEndSub\nS()");
    run.run("Sub S\n TextWindow.Write(4)\nEndSub\nS()");
    EXPECT_EQ(run.runtime->output, "1234");
    EXPECT_FALSE(run.error);
}

TEST(EngineTest, ErrorsInsideSubsUnwindTheirWindows)
{
    RuntimeRun run;
    run.run("Sub F(n)\n If n = 3 Then\n  x = n - \"q\"\n EndIf\n F(n + 1)\nEndSub\nFor i = 1 To 2\n F(1)\nEndFor");
    EXPECT_EQ(run.errorMessage(), "Subtraction requires a number; received 'q'.");
    EXPECT_EQ(run.error->token.line, 3);
    ASSERT_TRUE(run.error->executionContext);
    EXPECT_EQ(run.error->executionContext->callStack, (std::vector<std::string>{"F", "F", "F"}));
    // After the error every depth counter, the call stack and the loop frames are back to empty,
    // and only one variable frame remains.
    EXPECT_EQ(run.runtime->callDepth, 0);
    EXPECT_EQ(run.runtime->invocationDepth, 0);
    EXPECT_TRUE(run.runtime->callStack.empty());
    EXPECT_TRUE(run.runtime->loopFrames.empty());
    EXPECT_EQ(run.runtime->variableFrameCount(), 1u);
    // The record runs on afterwards.
    run.error.reset();
    run.run("Sub G(a)\n Return a + 1\nEndSub\nTextWindow.Write(G(1))");
    EXPECT_FALSE(run.error);
    EXPECT_EQ(run.runtime->output, "2");
}

// A chain of calls that each give back an expression: n + 1 calls in all for D(n).
#define DEPTH "Sub D(n)\n If n = 0 Then\n  Return 0\n EndIf\n Return D(n - 1) + 1\nEndSub\n"

// D(n) nests n + 1 calls. With a limit of 5, D(4) reaches exactly 5 calls and succeeds, while D(5)
// needs 6 and fails. Because x = D(5) fails first, nothing is written. With 64, D(64) needs 65
// calls and trips the invocation limit instead.
TEST(EngineTest, DepthLimitsHoldAtExactlyTheirValue)
{
    struct DepthCase {
        int subroutineDepthLimit;
        int n;
        const char* output;
    };
    const std::string calls = "Maximum subroutine call depth (";
    const std::string calledTooDeep = ") exceeded. Execution was stopped to protect the runtime from stack exhaustion.";
    const std::string invocations =
        "Maximum nested runtime invocation depth (64) exceeded. The call was stopped before "
        "exhausting the thread stack.";
    const DepthCase cases[] = {
        {5, 4, "4"}, {5, 5, ""}, {1, 0, "0"}, {1, 1, ""}, {64, 63, "63"}, {64, 64, ""},
    };
    for (const DepthCase& depthCase : cases) {
        RuntimeRun run;
        run.runtime->subroutineDepthLimit = depthCase.subroutineDepthLimit;
        // Both limits are set to the same value so that each case tests that one number.
        run.runtime->activeCallDepthLimit = depthCase.subroutineDepthLimit;
        // Twice, so that the second chain runs through call sites bound by the first.
        run.run(std::string(DEPTH "x = D(") + std::to_string(depthCase.n) + ")\nTextWindow.Write(D(" +
                std::to_string(depthCase.n) + "))");
        EXPECT_EQ(run.runtime->output, depthCase.output) << depthCase.n;
        // A non-empty expected output marks a case that must succeed.
        if (*depthCase.output) {
            EXPECT_FALSE(run.error) << run.errorMessage();
            continue;
        }
        // The invocation depth is checked first; both stop at 64.
        EXPECT_EQ(run.errorMessage(),
                  depthCase.subroutineDepthLimit == 64
                      ? invocations
                      : calls + std::to_string(depthCase.subroutineDepthLimit) + calledTooDeep)
            << depthCase.n;
        ASSERT_TRUE(run.error->executionContext);
        // The failing call is attempted one level past the limit, so the context holds exactly the
        // limit's number of live frames.
        EXPECT_EQ(run.error->executionContext->subroutineDepth, depthCase.subroutineDepthLimit);
        EXPECT_EQ(run.error->executionContext->callStack.size(), std::size_t(depthCase.subroutineDepthLimit));
        EXPECT_EQ(run.error->token.line, 5);
        EXPECT_EQ(run.runtime->callDepth, 0);
        EXPECT_EQ(run.runtime->invocationDepth, 0);
        EXPECT_TRUE(run.runtime->callStack.empty());
    }
}

TEST(EngineTest, AnErrorDeepInsideCallsShowsTheLiveCallsOnly)
{
    // C gives back values twice before B calls it for the failing time; A runs in a loop.
    RuntimeRun run;
    run.run("Sub A(k)\n" // 1
            " For i = 1 To 2\n" // 2
            "  B(k + i)\n" // 3
            " EndFor\n" // 4
            "EndSub\n" // 5
            "Sub B(m)\n" // 6
            " t = C(1) + C(2)\n" // 7
            " u = C(m - 3) * 2\n" // 8
            "EndSub\n" // 9
            "Sub C(n)\n" // 10
            " If n = 0 Then\n" // 11
            "  x = n - \"q\"\n" // 12
            " EndIf\n" // 13
            " Return n * 10\n" // 14
            "EndSub\n" // 15
            "A(1)");
    EXPECT_EQ(run.errorMessage(), "Subtraction requires a number; received 'q'.");
    EXPECT_EQ(run.error->token.line, 12);
    ASSERT_TRUE(run.error->executionContext);
    const BasicExecutionDiagnosticContext& context = *run.error->executionContext;
    EXPECT_EQ(context.callStack, (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(context.callStackLocations.size(), 3u);
    // The locations recorded are the Sub declaration lines of A, B and C, not their call sites.
    EXPECT_EQ(context.callStackLocations[0].line, 1);
    EXPECT_EQ(context.callStackLocations[1].line, 6);
    EXPECT_EQ(context.callStackLocations[2].line, 10);
    EXPECT_EQ(context.currentSubroutine, "C");
    EXPECT_EQ(context.subroutineDepth, 3);
    EXPECT_EQ(context.invocationDepth, 3);
    // The loop reported is A's For, the innermost live loop, in its second iteration.
    EXPECT_EQ(context.loopKind, "For");
    EXPECT_EQ(context.loopIterationCount, 2);
    EXPECT_EQ(run.runtime->getVariable("t")->numberPayload(), 30);
}

TEST(EngineTest, AValueGivenBackFromInsideLoopsLeavesTheirFrames)
{
    // Find's loops are open when it gives back; the caller's loop must be the innermost again.
    RuntimeRun run;
    // Find(k) gives back 10k + 1 from inside both of its loops, so s = 11 + 21 + 31 = 63.
    run.run("Sub Find(n)\n"
            " For i = 1 To 10\n"
            "  While 1\n"
            "   Return n * 10 + i\n"
            "  EndWhile\n"
            " EndFor\n"
            "EndSub\n"
            "For k = 1 To 3\n"
            " s = s + Find(k)\n"
            " If k = 3 Then\n"
            "  x = k - \"q\"\n"
            " EndIf\n"
            "EndFor");
    EXPECT_EQ(run.errorMessage(), "Subtraction requires a number; received 'q'.");
    EXPECT_EQ(run.runtime->getVariable("s")->numberPayload(), 63);
    ASSERT_TRUE(run.error->executionContext);
    EXPECT_EQ(run.error->executionContext->loopKind, "For");
    EXPECT_EQ(run.error->executionContext->loopIterationCount, 3);
    EXPECT_EQ(run.error->executionContext->loopSourceLocation->line, 8);
    EXPECT_TRUE(run.error->executionContext->callStack.empty());
}

TEST(EngineTest, ACancelFromAnotherThreadStopsRecursionInALoop)
{
    RuntimeRun run;
    // The statement limit and timeout are set so high that only the cancel can end the endless
    // While.
    run.runtime->statementLimit = std::numeric_limits<std::int64_t>::max();
    run.runtime->executionTimeout = 600;
    std::promise<void> started;
    bool signalled = false;
    // The promise is fulfilled on the first text output, "go". The signalled flag keeps set_value
    // from being called a second time, which would throw.
    run.runtime->textWindowHandler = [&](const BasicTextWindowEvent&) {
        if (!signalled) started.set_value();
        signalled = true;
    };
    std::future<void> running = started.get_future();
    // The cancel is sent only once the program has started running, while it loops through the
    // recursion.
    std::thread canceller([&] {
        running.wait();
        run.runtime->cancellation->cancel();
    });
    run.run("Sub D(n)\n If n > 0 Then\n  Return D(n - 1) + 1\n EndIf\n Return 0\nEndSub\nTextWindow.Write(\"go\")\n"
            "While \"True\"\n x = D(20)\nEndWhile\nTextWindow.Write(\"never\")");
    canceller.join();
    // A cancel ends the run without an error, "never" is not written, and every frame is unwound.
    EXPECT_FALSE(run.error);
    EXPECT_EQ(run.runtime->output, "go");
    EXPECT_EQ(run.runtime->callDepth, 0);
    EXPECT_TRUE(run.runtime->callStack.empty());
    EXPECT_TRUE(run.runtime->loopFrames.empty());
}

} // namespace
