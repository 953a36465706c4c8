// Hot paths of the interpreter. "statements/s" counts executed statements per second.
#include "Core/BasicDebugSession.hpp"
#include "Core/BasicParser.hpp"
#include "Core/BasicRuntime.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Parses once, then runs the program on a fresh record per iteration with limits that do not
// interfere.
void runProgram(benchmark::State& state, const std::string& source, bool debugged = false)
{
    // Parsed once, outside the timed loop, so only execution is measured.
    const BasicStatementList program = BasicParser::parseSource(source, BasicSourceName("Bench.sb"));
    std::int64_t statements = 0;
    for (auto _ : state) {
        // A fresh runtime each iteration: no variables or arrays carry over, and
        // executedStatements counts this run alone.
        BasicRuntime runtime;
        if (debugged) {
            // A new session is paused: continued before the run, it never stops.
            runtime.debugSession = std::make_shared<BasicDebugSession>();
            runtime.debugSession->continueExecution();
        }
        // 100,000,000 statements is far above what these programs run. SimpleStatements at
        // 1,000,000, for example, runs a little over four million.
        runtime.statementLimit = 100'000'000;
        runtime.executionTimeout = 300;
        runtime.execute(program);
        // Summed over all iterations. kIsRate below divides the total by the measured time to give
        // statements per second.
        statements += runtime.executedStatements;
        benchmark::DoNotOptimize(runtime.output);
    }
    state.counters["statements/s"] = benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
    // Reports the same total as items per second in the standard output columns.
    state.SetItemsProcessed(statements);
}

void ArithmeticLoop(benchmark::State& state)
{
    // state.range(0) is the loop count: with 1,000,000 the body runs a million times.
    runProgram(state, "x = 0\nFor i = 1 To " + std::to_string(state.range(0)) + "\n  x = x + i * 2 - 1\nEndFor\n");
}
BENCHMARK(ArithmeticLoop)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void SimpleStatements(benchmark::State& state)
{
    // Four assignments per pass, so about four million statements per run at 1,000,000.
    runProgram(state,
               "x = 0\nFor i = 1 To " + std::to_string(state.range(0)) +
                   "\n  x = x + 1\n  y = x\n  z = i\n  w = 2\nEndFor\n");
}
BENCHMARK(SimpleStatements)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void WhileLoop(benchmark::State& state)
{
    // The condition is tested and i stepped by hand on each pass, unlike the For loops above.
    runProgram(state, "i = 0\nWhile i < " + std::to_string(state.range(0)) + "\n  i = i + 1\nEndWhile\n");
}
BENCHMARK(WhileLoop)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Fill and sum: array assignment must stay linear in the number of elements.
void ArrayFillAndSum(benchmark::State& state)
{
    const std::string n = std::to_string(state.range(0));
    // Both loops run n times over the same array. SetComplexityN(n) lets the oN fit below flag
    // superlinear growth in either the fill or the reads.
    runProgram(state,
               "For i = 1 To " + n + "\n  a[i] = i\nEndFor\ns = 0\nFor i = 1 To " + n + "\n  s = s + a[i]\nEndFor\n");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ArrayFillAndSum)
    ->RangeMultiplier(4)
    ->Range(62'500, 1'000'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void NestedArrayFill(benchmark::State& state)
{
    // The inner count is range/1000 with integer division. 1,000,000 gives 1000 × 1000 elements,
    // while 62,500 gives 1000 × 62 = 62,000 elements even though N reports 62,500.
    runProgram(state,
               "For i = 1 To 1000\n  For j = 1 To " + std::to_string(state.range(0) / 1000) +
                   "\n    m[i][j] = i * j\n  EndFor\nEndFor\n");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(NestedArrayFill)
    ->RangeMultiplier(4)
    ->Range(62'500, 1'000'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void StringBuilding(benchmark::State& state)
{
    // Each pass lengthens s by "x" and the digits of i. A copy of the whole string per append
    // would grow quadratically and show in the oN fit.
    runProgram(state,
               "s = \"\"\nFor i = 1 To " + std::to_string(state.range(0)) +
                   "\n  s = s + \"x\" + i\nEndFor\nn = Text.GetLength(s)\n");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(StringBuilding)
    ->RangeMultiplier(4)
    ->Range(25'000, 400'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void SubCalls(benchmark::State& state)
{
    // Add takes one parameter and updates the global r, so each pass measures a call, argument
    // binding and return.
    runProgram(state,
               "Sub Add(v)\n  r = r + v\nEndSub\nFor i = 1 To " + std::to_string(state.range(0)) +
                   "\n  Add(i)\nEndFor\n");
}
BENCHMARK(SubCalls)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void TextComparison(benchmark::State& state)
{
    // "apple" + i is text, so the < compares texts rather than numbers.
    runProgram(state,
               "c = 0\nFor i = 1 To " + std::to_string(state.range(0)) +
                   "\n  If \"apple\" + i < \"Banana\" Then\n    c = c + 1\n  EndIf\nEndFor\n");
}
BENCHMARK(TextComparison)->Arg(200'000)->Unit(benchmark::kMillisecond);

// The same loop as SimpleStatements under a debug session without breakpoints: the debugger's
// gate per statement should cost at most as much again as the plain run.
void DebugRunContinued(benchmark::State& state)
{
    // The same source as SimpleStatements, so the two times compare directly.
    runProgram(state,
               "x = 0\nFor i = 1 To " + std::to_string(state.range(0)) +
                   "\n  x = x + 1\n  y = x\n  z = i\n  w = 2\nEndFor\n",
               true);
}
BENCHMARK(DebugRunContinued)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void WhileLoopWithMod(benchmark::State& state)
{
    // Adds an If with Mod to every pass of a While loop.
    runProgram(state,
               "i = 0\nh = 0\nWhile i < " + std::to_string(state.range(0)) +
                   "\n  If i Mod 7 = 3 Then\n    h = h + 1\n  EndIf\n  i = i + 1\nEndWhile\n");
}
BENCHMARK(WhileLoopWithMod)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void RecursionWithReturn(benchmark::State& state)
{
    // Makes range/25 outer passes, each calling D(25), which recurses down to D(0): 26 calls per
    // pass. With 1,000,000 that is 40,000 passes and 1,040,000 calls.
    runProgram(state,
               "Sub D(n)\n  If n = 0 Then\n    Return 0\n  EndIf\n  Return D(n - 1) + 1\nEndSub\nFor k = 1 To " +
                   std::to_string(state.range(0) / 25) + "\n  t = t + D(25)\nEndFor\n");
}
BENCHMARK(RecursionWithReturn)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void TextKeys(benchmark::State& state)
{
    const std::string n = std::to_string(state.range(0));
    // The keys are texts "k1", "k2", ... built by concatenation on both the write and the read, so
    // the array is indexed by text rather than by number.
    runProgram(state,
               "For i = 1 To " + n + "\n  a[\"k\" + i] = i\nEndFor\nFor i = 1 To " + n +
                   "\n  s = s + a[\"k\" + i]\nEndFor\n");
}
BENCHMARK(TextKeys)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace
