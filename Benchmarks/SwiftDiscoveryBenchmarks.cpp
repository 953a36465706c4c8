// Member discovery over one provider declaration with many documented members: linear in the
// number of members (depth and documentation come from one forward pass, not a rescan per member).
#include "Packages/BasicSwiftSourceDiscovery.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string providerWithMembers(std::int64_t count)
{
    std::string text = "public final class Big: BasicLibraryRuntimeProvider {\n"
                       "    public var namespace: String { \"Big\" }\n";
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += "    /// Member " + n +
            " does its work.\n"
            "    public func member" +
            n +
            "(_ a: Int, named b: String = \"{\") -> Int {\n"
            "        // a comment with a } brace\n        return a\n    }\n";
    }
    return text + "}\n";
}

void BM_SwiftMemberDiscovery(benchmark::State& state)
{
    const std::vector<std::string> declarations{providerWithMembers(state.range(0))};
    for (auto _ : state) benchmark::DoNotOptimize(BasicSwiftSourceDiscovery::discoverEntries(declarations, "Big"));
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_SwiftMemberDiscovery)->Arg(2000)->Arg(4000)->Complexity();
