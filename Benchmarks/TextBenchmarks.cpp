// GetSubText(s, i, 1) over every position of a long text: linear in the text's length for
// ASCII and for non-ASCII text (the character index is built once per text).
#include "BasicLanguage/BasicTextMembers.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string repeated(std::string_view piece, std::size_t characters) {
    std::string text;
    text.reserve(piece.size() * characters);
    for (std::size_t i = 0; i < characters; ++i) text.append(piece);
    return text;
}

void walkCharacters(benchmark::State& state, std::string_view piece) {
    const auto characters = static_cast<std::size_t>(state.range(0));
    const std::string text = repeated(piece, characters);
    for (auto _ : state) {
        BasicTextCharacterIndexCache cache; // a fresh text value each round
        std::size_t total = 0;
        for (std::size_t i = 1; i <= characters; ++i)
            total += BasicTextMembers::subText(text, cache.get(text), static_cast<double>(i), 1).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetComplexityN(state.range(0));
}

void BM_TextSubTextLoopASCII(benchmark::State& state) { walkCharacters(state, "a"); }
void BM_TextSubTextLoopNonASCII(benchmark::State& state) { walkCharacters(state, "e\u0301"); }

} // namespace

BENCHMARK(BM_TextSubTextLoopASCII)->RangeMultiplier(4)->Range(1 << 10, 100000)->Complexity();
BENCHMARK(BM_TextSubTextLoopNonASCII)->RangeMultiplier(4)->Range(1 << 10, 100000)->Complexity();
