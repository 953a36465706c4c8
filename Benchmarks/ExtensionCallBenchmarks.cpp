// Calls of extension members: the per-call cost (a member called 100,000 times) and the cost of
// 100,000-element arrays crossing the provider boundary both ways.
#include "Core/BasicLibraryRuntimeRegistry.hpp"
#include "Core/BasicParser.hpp"
#include "Core/BasicRuntime.hpp"
#include "ExtensionProviders/BasicNativeLibraryProviders.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

constexpr const char* fillArray = "For i = 1 To 100000\n  a[i] = Math.Remainder(i * 7919, 100003)\nEndFor\n";

void runProgram(benchmark::State& state, const std::string& source)
{
    const BasicStatementList program = BasicParser::parseSource(source, BasicSourceName("Bench.sb"));
    const auto folder = std::filesystem::temp_directory_path();
    for (auto _ : state) {
        BasicRuntime runtime;
        runtime.statementLimit = 100'000'000;
        runtime.executionTimeout = 300;
        runtime.workingDirectory = folder;
        runtime.extensionRegistry =
            BasicLibraryRuntimeRegistry(BasicNativeLibraryProviders::make(folder, nullptr, nullptr, {}));
        runtime.execute(program);
        benchmark::DoNotOptimize(runtime.output);
    }
}

// 100,000 calls with small arguments: lookup, argument conversion and result per call.
void ExtensionMemberCalls(benchmark::State& state)
{
    runProgram(state,
               "id = LDArray.Create(0)\nFor i = 1 To 100000\n  LDArray.SetValue(id, i, i)\nEndFor\n"
               "TextWindow.WriteLine(LDArray.Count(id))\n");
}
BENCHMARK(ExtensionMemberCalls)->Unit(benchmark::kMillisecond);

// A 100,000-element array passed to a provider and returned, ten times.
void ExtensionArrayRoundTrip(benchmark::State& state)
{
    runProgram(state,
               std::string(fillArray) +
                   "For k = 1 To 10\n  b = LDSort.ByIndex(a)\nEndFor\n"
                   "TextWindow.WriteLine(Array.GetItemCount(b))\n");
}
BENCHMARK(ExtensionArrayRoundTrip)->Unit(benchmark::kMillisecond);

// Sorting a 100,000-element array by value.
void ExtensionSortByValue(benchmark::State& state)
{
    runProgram(state, std::string(fillArray) + "b = LDSort.ByValue(a)\nTextWindow.WriteLine(b[1])\n");
}
BENCHMARK(ExtensionSortByValue)->Unit(benchmark::kMillisecond);

// A provider's 100,000-element array handed to the program.
void ExtensionArrayResult(benchmark::State& state)
{
    runProgram(
        state,
        "id = LDArray.Create(0)\nFor i = 1 To 100000\n  LDArray.SetValue(id, i, i)\nEndFor\n"
        "For k = 1 To 10\n  b = LDArray.CopyToSBArray(id)\nEndFor\nTextWindow.WriteLine(Array.GetItemCount(b))\n");
}
BENCHMARK(ExtensionArrayResult)->Unit(benchmark::kMillisecond);

// The baseline of the two benchmarks above: filling the array alone.
void ArrayFillBaseline(benchmark::State& state) { runProgram(state, fillArray); }
BENCHMARK(ArrayFillBaseline)->Unit(benchmark::kMillisecond);

} // namespace
