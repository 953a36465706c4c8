// The capability wire codec on its largest records: a 768 KiB write payload and a 1 MiB read
// reply. Benchmarks/capability_codec_compare.sh sets these against CPython's json and base64.
#include <benchmark/benchmark.h>

#include "Capabilities/ORVOSFileRecords.hpp"

namespace {

ORVOSBytes sampleBytes(std::size_t count)
{
    ORVOSBytes bytes(count);
    std::uint32_t state = 12345;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

void EncodeWritePayload768KiB(benchmark::State& state)
{
    const ORVOSBookmarkWritePayload payload{"0f8fad5b-d9cb-469f-a165-70867728950e", std::string("notes/today.bin"),
                                            sampleBytes(768 * 1024)};
    for (auto _ : state) benchmark::DoNotOptimize(ORVOSWire::encode(payload));
}
BENCHMARK(EncodeWritePayload768KiB)->Unit(benchmark::kMillisecond);

void DecodeReadReply1MiB(benchmark::State& state)
{
    const ORVOSBookmarkReadResult reply{"0f8fad5b-d9cb-469f-a165-70867728950e", "today.bin", sampleBytes(1024 * 1024)};
    const ORVOSBytes bytes = ORVOSWire::encode(reply);
    for (auto _ : state) benchmark::DoNotOptimize(ORVOSWire::decode<ORVOSBookmarkReadResult>(bytes));
}
BENCHMARK(DecodeReadReply1MiB)->Unit(benchmark::kMillisecond);

} // namespace
