// Statement execution: loops, conditionals, Subs, modules, Return, event registration, limits.
#include "RuntimeTestSupport.hpp"

#include "Core/BasicRuntimeTimerDriver.hpp"

#include <gtest/gtest.h>

namespace {

// Runs BASIC statements through the runtime and checks their effects. The parameterized suites
// compare the output of runProgram, with "error: <message>" appended on failure, to an expected
// string. The other tests check runtime fields directly: the handler map, subroutines, properties,
// call and loop stacks, and counters. The module tests build a statement list by hand with
// moduleProgram, where a BasicModuleStatement wraps the parsed Geo.sb statements and sits between
// main-program statements. runModuleProgram runs that list and keeps any BasicLanguageError in
// run.error. Many tests also check that activeModuleNamespace, call stacks and loop frames are
// back to empty after both success and failure.
struct ProgramCase {
    const char* name;
    const char* source;
    const char* output; // output, then "error: <message>" when the run fails
};

// The fixture adds nothing. Each instance gets one ProgramCase as its parameter.
class StatementPrograms : public ::testing::TestWithParam<ProgramCase> { };

TEST_P(StatementPrograms, ProduceTheirOutput)
{
    // The case name is streamed so a failure shows which program failed.
    EXPECT_EQ(runProgram(GetParam().source), GetParam().output) << GetParam().name;
}

// gtest uses the case name as the test-name suffix, so names must be unique within an
// instantiation and contain only letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<ProgramCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Loops, StatementPrograms,
    ::testing::Values(
        ProgramCase{"ForCountsUpAndKeepsLastValue", "For i = 1 To 3\n TextWindow.Write(i)\nEndFor\nTextWindow.Write(i)",
                    "1233"},
        ProgramCase{"ForWithoutIterationsLeavesVariable",
                    "i = 7\nFor i = 3 To 1\n TextWindow.Write(i)\nEndFor\nTextWindow.Write(i)", "7"},
        ProgramCase{"ForNegativeStep", "For i = 3 To 1 Step -1\n TextWindow.Write(i)\nEndFor", "321"},
        ProgramCase{"ForFractionalStepAccumulates",
                    "For i = 0 To 1 Step 0.1\n n = n + 1\nEndFor\nTextWindow.Write(n + \" \" + i)",
                    "11 0.9999999999999999"},
        ProgramCase{"ForBodyAssignmentDoesNotChangeCounter",
                    "For i = 1 To 5\n n = n + 1\n i = 100\nEndFor\nTextWindow.Write(n + \" \" + i)", "5 100"},
        ProgramCase{"ForStepZeroAfterBoundsEvaluated",
                    "Sub B\n TextWindow.Write(\"b\")\n Return 1\nEndSub\nFor i = B() To B() Step 0\nEndFor",
                    "bberror: For loop Step cannot be zero."},
        ProgramCase{"ForBoundsNeedNumbers", "For i = \"a\" To 3\nEndFor",
                    "error: For start requires a number; received 'a'."},
        ProgramCase{"ForEndNeedsNumber", "For i = 1 To \"z\"\nEndFor",
                    "error: For end requires a number; received 'z'."},
        ProgramCase{"ForStepNeedsNumber", "For i = 1 To 2 Step y\nEndFor",
                    "error: For step requires a number; received ''."},
        ProgramCase{"WhileLoop", "x = 3\nWhile x > 0\n TextWindow.Write(x)\n x = x - 1\nEndWhile", "321"},
        ProgramCase{"IfElseIfElse",
                    "For i = 1 To 3\n If i = 1 Then\n  TextWindow.Write(\"a\")\n ElseIf i = 2 Then\n  "
                    "TextWindow.Write(\"b\")\n Else\n  "
                    "TextWindow.Write(\"c\")\n EndIf\nEndFor",
                    "abc"},
        ProgramCase{"LaterConditionsAreNotEvaluated",
                    "If 1 Then\n x = 1\nElseIf 1 / 0 Then\n x = 2\nEndIf\nTextWindow.Write(x)", "1"},
        ProgramCase{"TruthOfConditions",
                    "If \"False\" Then\n TextWindow.Write(\"t\")\nEndIf\nIf -0 Then\n TextWindow.Write(\"z\")\nEndIf\n"
                    "a[1] = 1\nIf a Then\n TextWindow.Write(\"a\")\nEndIf\nIf y Then\n TextWindow.Write(\"y\")\nEndIf",
                    "ta"}),
    caseName);

// Subs are registered before execution starts: a call may come before the declaration, and a Sub
// inside an If that never runs still exists. A Sub nested in another Sub is not registered. Names
// are case-insensitive, so Greet calls greet and GO replaces Go. A Sub without a value returns an
// empty string. P and p are the same local, while q leaks to global. A built-in method outranks a
// user Sub with the same name.
INSTANTIATE_TEST_SUITE_P(
    Subroutines, StatementPrograms,
    ::testing::Values(
        ProgramCase{"CalledBeforeDeclaration", "Greet()\nSub Greet\n TextWindow.Write(\"hi\")\nEndSub", "hi"},
        ProgramCase{"BareNameCallsSub", "Greet\nSub greet\n TextWindow.Write(\"hi\")\nEndSub", "hi"},
        ProgramCase{"BareNameWithoutSubIsOnlyEvaluated", "Nothing\nTextWindow.Write(\"ok\")", "ok"},
        ProgramCase{"LastDeclarationWins",
                    "Go()\nSub Go\n TextWindow.Write(1)\nEndSub\nSub GO\n TextWindow.Write(2)\nEndSub", "2"},
        ProgramCase{
            "NestedSubIsNotRegistered",
            "Outer()\nInner()\nSub Outer\n Sub Inner\n  TextWindow.Write(\"x\")\n EndSub\nEndSub",
            "error: Unknown method 'Inner'. The library may not be implemented yet or its extension provider did not "
            "handle it."},
        ProgramCase{"SubInsideUnrunBlockIsRegistered",
                    "S()\nIf False Then\n Sub S\n  TextWindow.Write(\"s\")\n EndSub\nEndIf", "s"},
        ProgramCase{"ReturnValues",
                    "Sub Five\n Return 5\nEndSub\nSub Nothing\n Return\nEndSub\nSub NoReturn\n x = 1\nEndSub\n"
                    "TextWindow.Write(Five() + \"|\" + Nothing() + \"|\" + NoReturn())",
                    "5||"},
        ProgramCase{"ReturnFromLoopInsideSub",
                    "Sub Find\n For i = 1 To 10\n  While 1\n   Return i * 2\n  EndWhile\n "
                    "EndFor\nEndSub\nTextWindow.Write(Find())",
                    "2"},
        ProgramCase{"ReturnEndsMainProgram", "TextWindow.Write(1)\nReturn\nTextWindow.Write(2)", "1"},
        ProgramCase{"ParametersAreLocalOtherNamesGlobal",
                    "p = \"outer\"\nSub S(P)\n p = 1\n q = 2\nEndSub\nS(5)\nTextWindow.Write(p + \" \" + q)",
                    "outer 2"},
        ProgramCase{"ArgumentCountChecked", "Sub Two(a, b)\nEndSub\nTwo(1, 2, 3)",
                    "error: Subroutine 'Two' expects 2 argument(s), received 3."},
        ProgramCase{"Recursion",
                    "Sub Fact(n)\n If n <= 1 Then\n  Return 1\n EndIf\n Return n * Fact(n - "
                    "1)\nEndSub\nTextWindow.Write(Fact(10))",
                    "3628800"},
        ProgramCase{"BuiltinWinsOverSub", "Sub WriteLine(x)\nEndSub\ntextwindow.WRITELINE(\"b\")", "b\n"},
        ProgramCase{
            "UnknownMethodQuotesNameAsWritten", "Foo.Bar(1)",
            "error: Unknown method 'Foo.Bar'. The library may not be implemented yet or its extension provider did "
            "not handle it."}),
    caseName);

// Indexing a number turns it into an array. The printed form nests each level in '=' and ';'
// separators. A failing index assigns nothing. In self-addition, the left variable is read before
// the right side runs: s stays "ab" even though F sets it to "changed", and Len() here calls the
// user Sub, so x = 1 + 2 = 3 even though Len sets x to 50. Adding an array to a number fails. A
// non-name value (5) on an event property is stored as a plain property and reads back.
INSTANTIATE_TEST_SUITE_P(
    Assignment, StatementPrograms,
    ::testing::Values(
        ProgramCase{"NestedArrayElementReplacesNumber", "a = 3\na[1][2] = 5\nTextWindow.Write(a)", "1=2=5;;"},
        ProgramCase{"SiblingsRemain", "a[1][1] = 1\na[1][2] = 2\na[2] = 3\na[1][3] = 4\nTextWindow.Write(a)",
                    "1=1=1;2=2;3=4;;2=3;"},
        ProgramCase{"IndexOfMemberIsRejected", "Foo.Bar[1] = 2",
                    "error: Array assignment must ultimately reference a named array."},
        ProgramCase{"StoredPropertyReadsBack",
                    "Foo.Bar = 3\nx = Foo.Bar\nTextWindow.Write(x + \"[\" + Foo.Other + \"]\")", "3[]"},
        ProgramCase{"ErrorInIndexAssignsNothing", "a[1] = 1\na[1 / 0] = 2", "error: Division by zero."},
        ProgramCase{"InPlaceSetValue",
                    "a[1] = \"x\"\nr = Array.SetValue(a, 3, \"z\")\nTextWindow.Write(a + \"|\" + r + \"|\")\n"
                    "Array.RemoveValue(a, 1)\nTextWindow.Write(a)\nn = 5\nArray.RemoveValue(n, "
                    "1)\nTextWindow.Write(Array.IsArray(n))",
                    "1=x;3=z;||3=z;True"},
        ProgramCase{"SelfAdditionReadsTheVariableFirst",
                    "Sub F\n s = \"changed\"\n x = 100\n Return \"!\"\nEndSub\ns = \"ab\"\ns = s + F() + 1\nx = 1\n"
                    "x = x + Len()\nSub Len\n x = 50\n Return 2\nEndSub\nTextWindow.Write(s + \" \" + x)",
                    "ab!1 3"},
        ProgramCase{"SelfAdditionFollowsTheAdditionRules",
                    "s = \"t\"\ns = s + unset\na[1] = 2\ns = s + a\nx = 1\nx = x + \"1\"\ny = 1\ny = y + True\n"
                    "TextWindow.Write(s + \" \" + x + \" \" + y)\nz = 1\nz = z + a",
                    "t1=2; 11 2error: Addition requires a number; received '1=2;'."},
        ProgramCase{
            "EventPropertyRegistersHandlerName",
            "GraphicsWindow.MouseDown = OnClick\nControls.ButtonClicked = \"Pressed\"\nGraphicsWindow.KeyDown = 5\n"
            "TextWindow.Write(GraphicsWindow.KeyDown)",
            "5"}),
    caseName);

TEST(StatementTest, EventRegistrationStoresNamesAndStartsTheTimer)
{
    RuntimeRun run;
    // A real timer driver is attached so that registering Timer.Tick can configure it.
    run.runtime->timerDriver = std::make_shared<BasicRuntimeTimerDriver>();
    run.run("GraphicsWindow.MouseDown = OnClick\nControls.ButtonClicked = \"Pressed\"\nGraphicsWindow.KeyDown = 5\n"
            "Timer.Tick = OnTick\n");
    ASSERT_FALSE(run.error) << run.errorMessage();
    const auto& handlers = run.runtime->graphicsEventHandlers;
    // Handler keys are the lowercased member name, and the handler name keeps the case it was
    // written with.
    EXPECT_EQ(handlers.at("mousedown"), "OnClick");
    EXPECT_EQ(handlers.at("buttonclicked"), "Pressed");
    // The value 5 is not a handler name, so KeyDown is not registered.
    EXPECT_EQ(handlers.count("keydown"), 0u);
    EXPECT_EQ(handlers.at("tick"), "OnTick");
    EXPECT_TRUE(run.runtime->timerDriver->configuredActive());
    EXPECT_DOUBLE_EQ(run.runtime->timerDriver->configuredIntervalSeconds(), 1.0);
    // The driver configured by the Tick registration is stopped so it does not keep running after
    // the test.
    run.runtime->timerDriver->stop();
}

TEST(StatementTest, EventNamesOfProperties)
{
    // An event name comes only from a two-part Object.Member whose member is an event. It is
    // lowercased regardless of the object's case. A non-event member, a third part or a bare name
    // give nullopt.
    EXPECT_EQ(BasicRuntime::graphicsEventName("GraphicsWindow.MouseDown"), "mousedown");
    EXPECT_EQ(BasicRuntime::graphicsEventName("timer.TICK"), "tick");
    EXPECT_EQ(BasicRuntime::graphicsEventName("GameController.ControllerAxisChanged"), "controlleraxischanged");
    EXPECT_EQ(BasicRuntime::graphicsEventName("Controls.TextTyped"), "texttyped");
    EXPECT_EQ(BasicRuntime::graphicsEventName("GraphicsWindow.Width"), std::nullopt);
    EXPECT_EQ(BasicRuntime::graphicsEventName("Timer.Tick.X"), std::nullopt);
    EXPECT_EQ(BasicRuntime::graphicsEventName("Tick"), std::nullopt);
}

// A module as import expansion builds it: Module Geo with its statements, after `mainBefore`.
BasicStatementList moduleProgram(const char* moduleBody, const char* mainBody, const char* mainBefore = "")
{
    // The mainBefore statements come first, so for example a main-program Sub and global variables
    // exist before the module runs.
    BasicStatementList program;
    for (auto& statement : BasicParser::parseSource(mainBefore, BasicSourceName("Main.sb")))
        program.push_back(std::move(statement));
    program.push_back(
        std::make_unique<BasicModuleStatement>(BasicSourceLocation{BasicSourceName("Geo.sb"), 1, 1}, "Geo",
                                               BasicParser::parseSource(moduleBody, BasicSourceName("Geo.sb"))));
    for (auto& statement : BasicParser::parseSource(mainBody, BasicSourceName("Main.sb")))
        program.push_back(std::move(statement));
    return program;
}

std::string runModuleProgram(RuntimeRun& run, const char* moduleBody, const char* mainBody, const char* mainBefore = "")
{
    // The program is stored in run.program, so the statements stay around after this function
    // returns, for example for later event dispatches.
    run.program = moduleProgram(moduleBody, mainBody, mainBefore);
    try {
        run.runtime->execute(run.program);
    } catch (const BasicLanguageError& error) {
        run.error = error;
    }
    return run.runtime->output;
}

TEST(StatementTest, ModulesResolveTheirOwnSubsAndExportValues)
{
    RuntimeRun run;
    // The module declares Area twice: a private one, stored as "geo.$area", and an exported one,
    // stored as "geo.area". Inside the module, Area() resolves to the private one ("m:private",
    // and Grow also returns "private"). From main, Area() is main's own Sub and Geo.Area() is the
    // export. Counter goes from 1 to 2 and is readable as Geo.Counter. The unexported hidden
    // variable reads as empty from main.
    const char* module = "Export Counter = 1\n"
                         "hidden = \"h\"\n"
                         "TextWindow.Write(\"m:\" + Area() + \" \")\n"
                         "Sub Area\n Return \"private\"\nEndSub\n"
                         "Export Sub Area\n Return \"exported\"\nEndSub\n"
                         "Export Sub Grow\n Counter = Counter + 1\n Return Area()\nEndSub\n";
    const char* main = "Sub Area\n Return \"program\"\nEndSub\n"
                       "TextWindow.Write(Area() + \" \" + Geo.Area() + \" \")\n"
                       "TextWindow.Write(Geo.Grow() + \" \" + Geo.Counter + \" [\" + hidden + \"]\")\n";
    runModuleProgram(run, module, main);
    ASSERT_FALSE(run.error) << run.errorMessage();
    EXPECT_EQ(run.runtime->output, "m:private program exported private 2 []");
    EXPECT_EQ(run.runtime->subroutines.count("geo.$area"), 1u);
    EXPECT_EQ(run.runtime->subroutines.count("geo.area"), 1u);
    EXPECT_FALSE(run.runtime->activeModuleNamespace);
}

TEST(StatementTest, ModuleHandlersAndErrors)
{
    RuntimeRun run;
    // A bare handler name inside the module is qualified to the module's private Sub
    // ("Geo.$OnDown"). A quoted name in main is kept as written. Export in the main program raises
    // an error, yet the handlers registered before it remain.
    runModuleProgram(run, "GraphicsWindow.MouseDown = OnDown\n",
                     "GraphicsWindow.MouseUp = \"Geo.OnUp\"\nExport X = 1\n");
    EXPECT_EQ(run.runtime->graphicsEventHandlers.at("mousedown"), "Geo.$OnDown");
    EXPECT_EQ(run.runtime->graphicsEventHandlers.at("mouseup"), "Geo.OnUp");
    EXPECT_EQ(run.errorMessage(), "Export declarations are only valid inside an imported .sb module.");
    EXPECT_FALSE(run.runtime->activeModuleNamespace);

    RuntimeRun hidden;
    // A Sub that is not exported cannot be called from outside the module as Geo.Inner.
    runModuleProgram(hidden, "Sub Inner\nEndSub\n", "Geo.Inner()\n");
    EXPECT_EQ(hidden.errorMessage(),
              "Unknown method 'Geo.Inner'. The library may not be implemented yet or its "
              "extension provider did not handle it.");
}

TEST(StatementTest, ModuleTopLevelRunsInItsNamespaceAndReturnLeavesOnlyTheModule)
{
    RuntimeRun run;
    // total starts from the global base of 4 and adds 1 + 2 + 3 to reach 10. Greet resolves to the
    // module's own Sub, which writes "[10]" instead of "main". Return inside the While ends only
    // the module's top level, so "unreached" is skipped while main's Write still runs. The
    // module's variables live under $module.geo., so total, i and s read as empty from main.
    const char* module = "total = base\n" // a module read falls back to the global
                         "For i = 1 To 3\n"
                         " total = total + i\n"
                         "EndFor\n"
                         "Greet\n" // the module's own Sub, named without parentheses
                         "s = \"a\"\n"
                         "s = s + total + \"b\"\n"
                         "While 1\n"
                         " If total > 5 Then\n"
                         "  Return\n"
                         " EndIf\n"
                         " total = total + 100\n"
                         "EndWhile\n"
                         "TextWindow.Write(\"unreached\")\n"
                         "Sub Greet\n"
                         " TextWindow.Write(\"[\" + total + \"]\")\n"
                         "EndSub\n";
    runModuleProgram(run, module, "TextWindow.Write(s + \" total=\" + total + \" i=\" + i + \" base=\" + base)\n",
                     "Sub Greet\n TextWindow.Write(\"main\")\nEndSub\nbase = 4\n");
    ASSERT_FALSE(run.error) << run.errorMessage();
    EXPECT_EQ(run.runtime->output, "[10] total= i= base=4");
    // base = 4, the module, 12 statements of its top level and Greet's body, the last Write; the
    // Subs declared in the module are not counted, the one of the main program is.
    EXPECT_EQ(run.runtime->executedStatements, 16);
    const auto variables = run.runtime->debugVariableSnapshot();
    EXPECT_EQ(variables.at("$module.geo.total"), "10");
    EXPECT_EQ(variables.at("$module.geo.s"), "a10b");
    EXPECT_EQ(variables.count("total"), 0u);
    EXPECT_FALSE(run.runtime->activeModuleNamespace);
    EXPECT_TRUE(run.runtime->loopFrames.empty());
}

TEST(StatementTest, StatementLimitStopsInsideAModule)
{
    struct LimitCase {
        std::int64_t limit;
        int line; // in Geo.sb, of the statement the budget refused
        BasicExecutionLimitClassification classification;
    };
    const LimitCase cases[] = {
        {1, 1, BasicExecutionLimitClassification::executionBudgetExhausted}, // only the module statement ran
        {2, 2, BasicExecutionLimitClassification::executionBudgetExhausted},
        {10, 3, BasicExecutionLimitClassification::possibleInfiniteLoop},
    };
    for (const LimitCase& limitCase : cases) {
        SCOPED_TRACE(limitCase.limit);
        RuntimeRun run;
        run.runtime->statementLimit = limitCase.limit;
        // The module never ends on its own, so "after" must never be written, and the namespace
        // and loop frames must be cleared when the limit error unwinds.
        runModuleProgram(run, "n = 0\nWhile 1\n n = n + 1\nEndWhile\n", "TextWindow.Write(\"after\")\n");
        ASSERT_TRUE(run.error);
        EXPECT_EQ(run.error->message.rfind("Execution limit reached:", 0), 0u) << run.errorMessage();
        EXPECT_EQ(run.error->token.sourceName, "Geo.sb");
        EXPECT_EQ(run.error->token.line, limitCase.line);
        EXPECT_EQ(run.runtime->executedStatements, limitCase.limit);
        EXPECT_EQ(run.error->executionContext->classification, limitCase.classification);
        EXPECT_EQ(run.runtime->output, "");
        EXPECT_FALSE(run.runtime->activeModuleNamespace);
        EXPECT_TRUE(run.runtime->loopFrames.empty());
    }
}

TEST(StatementTest, PropertyWritesReportAFailingValueAtTheirStatement)
{
    struct WriteCase {
        const char* name;
        const char* module; // "" for none
        const char* main;
        const char* message;
        const char* sourceName;
        int line;
        int column;
    };
    // The error points at the assignment statement, with its indentation giving the column (3),
    // except when the failure happens inside a called Sub. In that case it points at the failing
    // line inside F. In every case nothing is stored: no property, and no Tick handler.
    const WriteCase cases[] = {
        {"main program", "", "x = 1\n  GraphicsWindow.Title = 1 / 0\n", "Division by zero.", "Main.sb", 2, 3},
        {"inside a module", "x = 1\nFoo.Bar = \"a\" - 1\n", "", "Subtraction requires a number; received 'a'.",
         "Geo.sb", 2, 1},
        {"event property", "", "Timer.Tick = Missing()\n",
         "Unknown method 'Missing'. The library may not be implemented yet or its extension provider did not "
         "handle it.",
         "Main.sb", 1, 1},
        {"inside a called Sub", "", "Sub F\n  y = 1 / 0\nEndSub\nFoo.Bar = F()\n", "Division by zero.", "Main.sb", 2,
         3},
    };
    for (const WriteCase& writeCase : cases) {
        SCOPED_TRACE(writeCase.name);
        RuntimeRun run;
        if (*writeCase.module)
            runModuleProgram(run, writeCase.module, writeCase.main);
        else
            run.run(writeCase.main);
        ASSERT_TRUE(run.error);
        EXPECT_EQ(run.errorMessage(), writeCase.message);
        EXPECT_EQ(run.error->token.sourceName, writeCase.sourceName);
        EXPECT_EQ(run.error->token.line, writeCase.line);
        EXPECT_EQ(run.error->token.column, writeCase.column);
        EXPECT_EQ(run.runtime->properties.count("foo.bar"), 0u);
        EXPECT_EQ(run.runtime->properties.count("graphicswindow.title"), 0u);
        EXPECT_EQ(run.runtime->graphicsEventHandlers.count("tick"), 0u);
        EXPECT_FALSE(run.runtime->activeModuleNamespace);
    }
}

TEST(StatementTest, EventRegisteredInsideAModuleRunsTheModulesHandler)
{
    RuntimeRun run;
    // Main also declares OnDown, but the handler registered inside the module stays bound to the
    // module's own Sub.
    const char* module = "GraphicsWindow.MouseDown = OnDown\n"
                         "hits = 10\n"
                         "Sub OnDown\n"
                         " hits = hits + 1\n"
                         " TextWindow.Write(\"down\" + hits + \" \")\n"
                         "EndSub\n";
    runModuleProgram(run, module, "Sub OnDown\n TextWindow.Write(\"main\")\nEndSub\n");
    ASSERT_FALSE(run.error) << run.errorMessage();
    EXPECT_EQ(run.runtime->graphicsEventHandlers.at("mousedown"), "Geo.$OnDown");
    // Each dispatch runs the module's handler, and hits persists between dispatches (11, then 12)
    // as a module variable, not as a global.
    run.runtime->dispatchRegisteredEvent("mousedown");
    run.runtime->dispatchRegisteredEvent("mousedown");
    EXPECT_EQ(run.runtime->output, "down11 down12 ");
    EXPECT_FALSE(run.runtime->getVariable("hits").has_value());
    EXPECT_FALSE(run.runtime->activeModuleNamespace);
}

TEST(StatementTest, SubStacksUnwindAfterErrors)
{
    RuntimeRun run;
    run.run("Sub A(x)\n For i = 1 To 2\n  B()\n EndFor\nEndSub\nSub B\n y = 1 / 0\nEndSub\nA(1)");
    EXPECT_EQ(run.errorMessage(), "Division by zero.");
    ASSERT_TRUE(run.error->executionContext);
    const BasicExecutionDiagnosticContext& context = *run.error->executionContext;
    EXPECT_EQ(context.callStack, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(context.currentSubroutine, "B");
    EXPECT_EQ(context.loopKind, "For");
    EXPECT_EQ(context.subroutineDepth, 2);
    EXPECT_EQ(run.error->token.line, 7);
    EXPECT_EQ(run.error->token.column, 2);
    BasicRuntime& runtime = *run.runtime;
    // After the error, all depths, stacks and loop frames are unwound back to the single global
    // frame.
    EXPECT_EQ(runtime.callDepth, 0);
    EXPECT_EQ(runtime.invocationDepth, 0);
    EXPECT_TRUE(runtime.callStack.empty());
    EXPECT_TRUE(runtime.callStackLocations.empty());
    EXPECT_TRUE(runtime.loopFrames.empty());
    EXPECT_EQ(runtime.variableFrameCount(), 1u);
}

TEST(StatementTest, SubroutineDepthLimitQuotesTheLimitAndUnwinds)
{
    RuntimeRun run;
    // d reaches 32, so 32 calls ran their assignment before the 33rd call was refused.
    run.run("Sub R\n d = d + 1\n R()\nEndSub\nR()");
    EXPECT_EQ(run.errorMessage(),
              "Maximum subroutine call depth (32) exceeded. Execution was stopped to protect the runtime from stack "
              "exhaustion.");
    EXPECT_EQ(run.runtime->getVariable("d")->numberPayload(), 32);
    EXPECT_EQ(run.error->executionContext->classification, BasicExecutionLimitClassification::deepSubroutineCalls);
    EXPECT_EQ(run.runtime->callDepth, 0);
    EXPECT_TRUE(run.runtime->callStack.empty());
}

TEST(StatementTest, InvocationDepthLimitIs64)
{
    RuntimeRun run;
    // A preset depth of 63 still allows the run, while 64 is refused before any statement writes
    // output, and the depth stays at 64.
    run.runtime->invocationDepth = 63;
    run.run("TextWindow.Write(1)");
    EXPECT_EQ(run.runtime->output, "1");
    EXPECT_FALSE(run.error);

    RuntimeRun deep;
    deep.runtime->invocationDepth = 64;
    deep.run("TextWindow.Write(1)");
    EXPECT_EQ(deep.errorMessage(),
              "Maximum nested runtime invocation depth (64) exceeded. The call was stopped before "
              "exhausting the thread stack.");
    EXPECT_EQ(deep.error->executionContext->classification, BasicExecutionLimitClassification::deepSubroutineCalls);
    EXPECT_EQ(deep.runtime->invocationDepth, 64);

    RuntimeRun events;
    events.runtime->invocationDepth = 64;
    // With the same depth and an event depth of 2, the classification becomes recursive event
    // dispatch instead, matching the order in the limit tests.
    events.runtime->eventDispatchDepth = 2;
    events.run("TextWindow.Write(1)");
    EXPECT_EQ(events.error->executionContext->classification,
              BasicExecutionLimitClassification::recursiveEventDispatch);
}

TEST(StatementTest, ArraysNestedIntoThemselvesWithoutBoundEndInAnError)
{
    const char* message = "Arrays cannot be nested more than 256 levels deep.";
    // Three ways of nesting a inside itself on every pass: direct assignment, assignment through a
    // copy, and Array.SetValue. Each must stop at the 256-level error rather than loop forever.
    for (const char* source :
         {"a[1] = 0\nWhile 1\n  a[1] = a\nEndWhile", "a[1] = 0\nWhile 1\n  b = a\n  a[\"x\"][2] = b\nEndWhile",
          "a[1] = 0\nWhile 1\n  Array.SetValue(a, 1, a)\nEndWhile"}) {
        RuntimeRun run;
        run.run(source);
        // The partial value printing as non-empty text shows that a remains a readable array after
        // the error.
        EXPECT_EQ(run.errorMessage(), message) << source;
        // What was built so far is still a valid value that prints and is released.
        EXPECT_FALSE(run.runtime->getVariable("a")->stringValue().empty());
    }
    // Nesting below the bound is fine.
    EXPECT_EQ(runProgram("For i = 1 To 200\n  a[1] = a\nEndFor\nTextWindow.Write(Array.IsArray(a))"), "True");
}

} // namespace
