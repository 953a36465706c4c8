// Named stacks of values.
#include "Library/BasicLibraryState.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

TEST(StackTests, StacksAreNamedWithoutCaseAndKeepValuesUnchanged)
{
    // Each case pairs a program with its output or error. A stack name given without case, as "s"
    // and "S", or as the number 1 and the text "1", names the same stack. Without a name, the
    // default "__default" stack is used, and popping an empty or unknown stack gives empty text.
    // Arrays come back with their keys, and pushing with more than one value keeps only the first,
    // so popping "s" yields 2, then 1, then nothing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Stack.PushValue(7)\nx = Stack.PopValue()\nTextWindow.WriteLine(x + 1)\n"
         "TextWindow.WriteLine(Stack.GetCount(\"__default\"))",
         "8\n0\n"},
        {"Stack.PushValue(\"s\", 1)\nTextWindow.WriteLine(Stack.GetCount(\"S\") + Stack.GetCount())", "1\n"},
        {"Stack.PushValue(\"s\", 1)\nStack.PushValue(\"S\", 2, 3)\nTextWindow.WriteLine(Stack.PopValue(\"s\"))\n"
         "TextWindow.WriteLine(Stack.PopValue(\"s\"))\nTextWindow.WriteLine(\"[\" + Stack.PopValue(\"s\") + \"]\")",
         "2\n1\n[]\n"},
        {"TextWindow.WriteLine(\"[\" + Stack.PopValue(\"never\") + \"]\" + Stack.GetCount(\"never\"))", "[]0\n"},
        {"a[1] = \"x\"\na[\"k\"] = 2\nStack.PushValue(\"arrays\", a)\nb = Stack.PopValue(\"arrays\")\n"
         "TextWindow.WriteLine(b[\"k\"] + Array.GetItemCount(b))",
         "4\n"},
        {"Stack.PushValue(1, \"one\")\nTextWindow.WriteLine(Stack.GetCount(1) + Stack.GetCount(\"1\"))", "2\n"},
        {"Stack.PushValue()", "error: Stack.PushValue expects a value."},
        {"stack.pushvalue()", "error: Stack.PushValue expects a value."},
    };
    for (const auto& [source, expected] : cases) EXPECT_EQ(runProgram(source), expected) << source;
}

TEST(StackTests, PoppingTheLastValueLeavesAnEmptyStackUnderItsName)
{
    RuntimeRun run;
    run.run("Stack.PushValue(\"Q\", True)\nx = Stack.PopValue(\"q\")");
    ASSERT_EQ(run.errorMessage(), "");
    // Popping the only value leaves an entry under the lowercased name "q" holding no values, and
    // the popped value keeps its boolean type.
    ASSERT_EQ(BasicLibraryState::of(*run.runtime).stackValues.count("q"), 1u);
    EXPECT_TRUE(BasicLibraryState::of(*run.runtime).stackValues["q"].empty());
    EXPECT_TRUE(run.runtime->getVariable("x")->isBoolean());
}

} // namespace
