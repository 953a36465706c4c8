// Text.GetSubText(s, i, 1) over every position of a long text, through the dispatcher: linear
// in the text's length for ASCII and non-ASCII text alike (the character index is built once
// per text value and the text argument is not copied).
#include "Core/BasicRuntime.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void walkCharacters(benchmark::State& state, std::string_view piece)
{
    const auto characters = static_cast<std::size_t>(state.range(0));
    std::string bytes;
    bytes.reserve(piece.size() * characters);
    for (std::size_t i = 0; i < characters; ++i) bytes.append(piece);
    BasicRuntime runtime;
    for (auto _ : state) {
        const BasicValue text = BasicValue::text(bytes); // a fresh text value each round
        std::size_t total = 0;
        for (std::size_t i = 1; i <= characters; ++i) {
            const BasicValue arguments[] = {text, BasicValue::number(static_cast<double>(i)), BasicValue::number(1)};
            total += runtime.invoke("Text.GetSubText", arguments).textPayload().size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetComplexityN(state.range(0));
}

void BM_TextSubTextLoopASCII(benchmark::State& state) { walkCharacters(state, "a"); }
void BM_TextSubTextLoopNonASCII(benchmark::State& state) { walkCharacters(state, "e\u0301"); }

} // namespace

BENCHMARK(BM_TextSubTextLoopASCII)->RangeMultiplier(4)->Range(1 << 10, 100000)->Complexity();
BENCHMARK(BM_TextSubTextLoopNonASCII)->RangeMultiplier(4)->Range(1 << 10, 100000)->Complexity();
