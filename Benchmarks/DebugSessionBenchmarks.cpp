// A debug run that the user continued (no breakpoints, not paused) against the same program run
// without a debugger: the session's per-statement gate is the only difference. The combined
// benchmark runs both in turn and reports the ratio, "debug/plain".
#include "Core/BasicDebugSession.hpp"
#include "Core/BasicParser.hpp"
#include "Core/BasicRuntime.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// Ten million statements: the loop body, ten million times (the For step is not a statement).
const std::string loopProgram = "x = 0\nFor i = 1 To 10000000\n  x = x + 1\nEndFor\n";

const BasicStatementList& program()
{
    static const BasicStatementList parsed = BasicParser::parseSource(loopProgram, BasicSourceName("Bench.sb"));
    return parsed;
}

// Runs once; returns the seconds taken and adds the statements run.
double runOnce(bool debugged, std::int64_t& statements)
{
    BasicRuntime runtime;
    runtime.statementLimit = 100'000'000;
    runtime.executionTimeout = 300;
    if (debugged) {
        auto session = std::make_shared<BasicDebugSession>(std::vector<BasicDebugBreakpoint>{{"Bench.sb", 999}});
        session->continueExecution();
        runtime.debugSession = session;
    }
    const auto start = std::chrono::steady_clock::now();
    runtime.execute(program());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (runtime.debugSession) runtime.debugSession->finish(false, false);
    statements += runtime.executedStatements;
    benchmark::DoNotOptimize(runtime.output);
    return elapsed.count();
}

void PlainLoopRun(benchmark::State& state)
{
    std::int64_t statements = 0;
    for (auto _ : state) runOnce(false, statements);
    state.counters["statements/s"] = benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
}
BENCHMARK(PlainLoopRun)->Unit(benchmark::kMillisecond);

void ContinuedDebugSessionLoopRun(benchmark::State& state)
{
    std::int64_t statements = 0;
    for (auto _ : state) runOnce(true, statements);
    state.counters["statements/s"] = benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
}
BENCHMARK(ContinuedDebugSessionLoopRun)->Unit(benchmark::kMillisecond);

// Round-robin, so both see the same machine load; the ratio is the figure to watch (bar: 2).
void ContinuedDebugSessionRatio(benchmark::State& state)
{
    double plain = 0;
    double debugged = 0;
    std::int64_t statements = 0;
    for (auto _ : state) {
        plain += runOnce(false, statements);
        debugged += runOnce(true, statements);
    }
    state.counters["debug/plain"] = plain > 0 ? debugged / plain : 0;
    state.counters["plain ms"] = plain * 1000 / static_cast<double>(state.iterations());
    state.counters["debug ms"] = debugged * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(ContinuedDebugSessionRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
