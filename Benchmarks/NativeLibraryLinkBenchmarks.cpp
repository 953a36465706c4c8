// A native library call from the application through the whole link (session lock, argument
// encoding, a real Brisola process, the host object, the reply decoding) against the bare frame
// echo of BrisolaBenchmarks.cpp with the same arguments; and the start of one session.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "Packages/BasicSwiftLibraryInstalledStore.hpp"

namespace {

namespace fs = std::filesystem;

// A host-linked MathHelpers install in a temporary store.
BasicSwiftLibraryInstalledRecord mathHelpers(const fs::path& root)
{
    const fs::path package = root / "mathhelpers.swlib";
    fs::create_directories(package / "Artifacts");
    const nlohmann::json manifest = {{"formatVersion", 1},
                                     {"name", "Math Helpers"},
                                     {"version", "1.0.0"},
                                     {"namespace", "MathHelpers"},
                                     {"product", "MathHelpers"},
                                     {"providerType", "MathHelpers.Provider"},
                                     {"summary", "."},
                                     {"minimumOrvantaVersion", "0.8.0"},
                                     {"minimumSDKVersion", "1.0.0"},
                                     {"capabilities", nlohmann::json::array()},
                                     {"dependencies", nlohmann::json::array()}};
    std::ofstream(package / "manifest.json") << manifest.dump();
    std::ofstream(package / "Artifacts/build-metadata.json")
        << BasicSwiftLibraryInstalledStore::hostLinkedBuildMetadata(BasicSwiftLibraryManifest::fromJSON(manifest));
    return {"mathhelpers", "Math Helpers", "MathHelpers", "1.0.0", package, true};
}

BasicSwiftLibraryXPCBroker::Options brisola()
{
    BasicSwiftLibraryXPCBroker::Options options;
    options.executable = ORV_BRISOLA_PATH;
    return options;
}

struct TemporaryStore {
    fs::path root = fs::temp_directory_path() / ("orv-link-bench-" + std::to_string(::getpid()));
    TemporaryStore() { fs::create_directories(root); }
    ~TemporaryStore() { fs::remove_all(root); }
};

void NativeCallThroughBrisola(benchmark::State& state)
{
    TemporaryStore store;
    auto loaded = BasicSwiftLibraryXPCBroker::loadEnabledProviders({mathHelpers(store.root)}, nullptr, brisola());
    if (loaded.providers.empty()) {
        state.SkipWithError(loaded.failures.empty() ? "not loaded" : loaded.failures[0].c_str());
        return;
    }
    auto& provider = *loaded.providers[0];
    const std::vector<BasicRuntimeValue> arguments = {BasicRuntimeValue::number(2), BasicRuntimeValue::number(3)};
    for (auto _ : state) benchmark::DoNotOptimize(provider.invoke("Add", arguments));
}
BENCHMARK(NativeCallThroughBrisola)->Unit(benchmark::kMicrosecond);

// Starting Brisola, both hellos and the load of a linked package, then ending the session.
void NativeSessionStart(benchmark::State& state)
{
    TemporaryStore store;
    const auto record = mathHelpers(store.root);
    for (auto _ : state) {
        auto loaded = BasicSwiftLibraryXPCBroker::loadEnabledProviders({record}, nullptr, brisola());
        if (loaded.providers.empty()) {
            state.SkipWithError("not loaded");
            return;
        }
    }
}
BENCHMARK(NativeSessionStart)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
