// One invoke through Brisola's host object against a bare frame echo on the same kind of link.
// The two should stay within a small factor (the host adds decoding, lookup and the SDK binding).
#include <benchmark/benchmark.h>

#include <sys/socket.h>

#include <thread>

#include "BrisolaHost.hpp"
#include "Foundation/BasicBase64.hpp"
#include "Packages/BasicSwiftLibraryBuildMetadata.hpp"

namespace {

using namespace std::chrono_literals;

// Brisola's end served by a thread: every call goes to `serve`.
struct ServedLink {
    // The application end, on which the benchmarks make their calls.
    std::unique_ptr<BasicHostLink> application;
    // Brisola's end, read and answered by the server thread.
    std::unique_ptr<BasicHostLink> brisola;
    std::thread server;

    // Opens a connected pair of Unix stream sockets and wraps one end for each side. It then
    // starts a thread that hands each message arriving on Brisola's end to serve, together with
    // that end, so serve answers on the same link.
    explicit ServedLink(const std::function<void(BasicHostLink&, const nlohmann::json&)>& serve)
    {
        int ends[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
        application = std::make_unique<BasicHostLink>(ends[0]);
        brisola = std::make_unique<BasicHostLink>(ends[1]);
        // The thread captures this and reads brisola, so both links are assigned before it starts.
        server = std::thread([this, serve] {
            while (auto message = brisola->nextMessage()) serve(*brisola, *message);
        });
    }
    // The application end is released first. The server thread leaves its loop once nextMessage
    // yields no message, and join waits for that.
    ~ServedLink()
    {
        application.reset();
        server.join();
    }
};

void BareFrameEcho(benchmark::State& state)
{
    // Replies under the call's id with the call's own "a" field. No decoding or member lookup
    // happens, so only framing, the socket round trip and JSON handling are measured.
    ServedLink link([](BasicHostLink& brisola, const nlohmann::json& call) { brisola.reply(call["id"], call["a"]); });
    // Holds a namespace, a member and a base64-encoded JSON list of two numbers.
    // InvokeThroughTheHost sends these same three values, so both benchmarks carry the same
    // payload.
    const nlohmann::json arguments = {
        "MathHelpers", "Add",
        BasicBase64::encode(std::string_view(R"([{"kind":"number","number":2},{"kind":"number","number":3}])"))};
    for (auto _ : state) benchmark::DoNotOptimize(link.application->call("echo", arguments, 30s));
}
BENCHMARK(BareFrameEcho)->Unit(benchmark::kMicrosecond);

void InvokeThroughTheHost(benchmark::State& state)
{
    // Declared before link, so it is destroyed after link: the server thread has already been
    // joined when the host goes away. The serve lambda captures host by reference and reads it
    // only when a call arrives, by which time the assignment below has run.
    std::unique_ptr<BrisolaHost> host;
    BasicHostLink* brisolaEnd = nullptr;
    ServedLink link([&](BasicHostLink&, const nlohmann::json& call) { host->serve(call); });
    // The host needs Brisola's end when it is constructed, and that end exists only once link is
    // built.
    brisolaEnd = link.brisola.get();
    host = std::make_unique<BrisolaHost>(*brisolaEnd, std::filesystem::temp_directory_path());
    const nlohmann::json manifest = {{"formatVersion", 1},
                                     {"name", "Math Helpers"},
                                     {"version", "1.0.0"},
                                     {"namespace", "MathHelpers"},
                                     {"product", "MathHelpers"},
                                     {"providerType", "MathHelpers.Provider"},
                                     {"summary", "."},
                                     {"minimumOrvantaVersion", "0.8.0"},
                                     {"minimumSDKVersion", "1.0.0"},
                                     {"capabilities", nlohmann::json::array()}};
    const nlohmann::json metadata = {{"formatVersion", 1},
                                     {"name", "Math Helpers"},
                                     {"version", "1.0.0"},
                                     {"namespace", "MathHelpers"},
                                     {"product", "MathHelpers"},
                                     {"providerType", "MathHelpers.Provider"},
                                     {"configuration", "release"},
                                     {"artifact", "host-linked-placeholder.so"},
                                     {"platform", "Linux"},
                                     {"architecture", BasicSwiftLibraryBuildMetadata::machineArchitecture()},
                                     {"swiftVersion", "6"},
                                     {"minimumOrvantaVersion", "0.8.0"},
                                     {"minimumSDKVersion", "1.0.0"},
                                     {"requestedCapabilities", nlohmann::json::array()},
                                     {"dependencies", nlohmann::json::array()},
                                     {"builtAt", "2026-03-01T09:30:00Z"}};
    // Links MathHelpers into the host from the two JSON texts. When the first element of the
    // result is not true, the benchmark is skipped rather than timing calls that would fail.
    if (host->loadLinkedPackage(manifest.dump(), metadata.dump())[0] != true) {
        state.SkipWithError("MathHelpers could not be linked");
        return;
    }
    const nlohmann::json arguments = {
        "MathHelpers", "Add",
        BasicBase64::encode(std::string_view(R"([{"kind":"number","number":2},{"kind":"number","number":3}])"))};
    // Each call runs host->serve on the server thread, which decodes the arguments, looks up the
    // member and replies.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            link.application->call("invokeWithNamespace:member:argumentsJSON:reply:", arguments, 30s));
}
BENCHMARK(InvokeThroughTheHost)->Unit(benchmark::kMicrosecond);

} // namespace
