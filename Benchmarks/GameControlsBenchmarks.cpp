// GameControls.Move among many shapes costs what it costs among few: the move looks up the one
// shape instead of copying the whole cache. Compare BM_GameControlsMove/10 with /1000.
#include "ExtensionProviders/GameWindowProviders.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_GameControlsMove(benchmark::State& state)
{
    GameControlsProvider controls(nullptr);
    std::string first;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const auto id = controls.invoke("AddRectangle",
                                        {BasicRuntimeValue::number(1), BasicRuntimeValue::number(2),
                                         BasicRuntimeValue::number(3), BasicRuntimeValue::number(4)});
        if (i == 0) first = id->stringValue();
    }
    const std::vector<BasicRuntimeValue> arguments = {BasicRuntimeValue::string(first), BasicRuntimeValue::number(5),
                                                      BasicRuntimeValue::number(6)};
    for (auto _ : state) benchmark::DoNotOptimize(controls.invoke("Move", arguments));
}

} // namespace

BENCHMARK(BM_GameControlsMove)->Arg(10)->Arg(1000);
