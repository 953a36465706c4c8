// The dependency walk over a large store, and a 100 MB registry download streamed to a file
// beside the same transfer made by `curl -o` (both from the registry test server on 127.0.0.1).
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageStore.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to both posix_spawnp calls below, so the server and curl children start with this
// process's environment.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the six X's in place with a unique suffix and creates the folder; any failure
// aborts, since the benchmarks have nowhere else to write. The folder is returned as fs::canonical
// gives it, symlinks in the temporary path resolved.
fs::path temporaryFolder(const char* name)
{
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::canonical(pattern);
}

// Missing parent folders are created first, so a deep path such as
// store/p0000-1.9.0.swlib/manifest.json takes one call; the stream is a temporary that closes at
// the end of the statement, and write failures are not checked.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Zero-pads to four digits, so 7 gives "p0007" and 999 gives "p0999"; 16 bytes hold "p" plus any
// int.
std::string packageName(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "p%04d", index);
    return name;
}

// 1,000 packages of 10 versions each; the root reaches every package (each depends on the next two).
struct LargeStore {
    static constexpr int packages = 1000;
    // Member initializers run before the constructor body, so the folder exists when the body
    // writes the store into it.
    fs::path folder = temporaryFolder("orv-registry-bench");
    // Only slug, version and packageRelativePath are set; root has no entry in
    // installed-packages.json, only a manifest folder.
    ORVRegistryInstalledPackageRecord root;

    LargeStore()
    {
        const fs::path store = folder / "store";
        nlohmann::json index = nlohmann::json::array();
        for (int i = 0; i < packages; ++i) {
            const std::string name = packageName(i);
            // All ten versions go into the index, but only the 1.9.0 folder gets a manifest below;
            // the other nine records name package folders that are never written.
            for (int minor = 0; minor < 10; ++minor) {
                const std::string version = "1." + std::to_string(minor) + ".0";
                index.push_back({{"slug", name},
                                 {"version", version},
                                 {"sha256", std::string(64, 'a')},
                                 {"packageRelativePath", name + "-" + version + ".swlib"},
                                 {"archiveRelativePath", "Cache/" + name + "/" + version + ".zip"},
                                 {"installedAt", 1.0},
                                 {"dependencyNames", nlohmann::json::array()}});
            }
            nlohmann::json dependencies = nlohmann::json::array();
            // Each package depends on the next two, capped at the last index: p0000 needs p0001
            // and p0002, p0998 needs only p0999, p0999 needs nothing.
            for (int next = i + 1; next <= i + 2 && next < packages; ++next)
                dependencies.push_back({{"name", packageName(next)}, {"requirement", "from:1.0.0"}});
            writeFile(store / (name + "-1.9.0.swlib") / "manifest.json",
                      nlohmann::json{{"name", name},
                                     {"version", "1.9.0"},
                                     {"namespace", name},
                                     {"product", name},
                                     {"providerType", "P"},
                                     {"dependencies", dependencies}}
                          .dump());
        }
        // The index is written once, after all 1,000 manifest folders, as one array of 10,000
        // records.
        writeFile(store / "installed-packages.json", index.dump());
        // Root depends only on p0000; the chain of next-two dependencies then reaches every
        // package.
        writeFile(store / "root.swlib" / "manifest.json",
                  R"({"name":"root","version":"1.0.0","namespace":"root","product":"root","providerType":"P",)"
                  R"("dependencies":[{"name":"p0000","requirement":"from:1.0.0"}]})");
        root.slug = "root";
        root.version = "1.0.0";
        root.packageRelativePath = "root.swlib";
    }
    ~LargeStore() { fs::remove_all(folder); }
};

void BM_ResolveDependencies1000x10(benchmark::State& state)
{
    // Static, so the store is built once per process before the timed loop starts, and its folder
    // is removed when the process exits.
    static LargeStore large;
    const ORVRegistryInstalledPackageStore store(large.folder / "store");
    for (auto _ : state) {
        const auto report = store.resolveDependencies(large.root);
        // The walk from root must yield exactly 1,000 entries and report itself resolved; any
        // other outcome marks the run as failed.
        if (report.installationOrder.size() != LargeStore::packages || !report.isResolved())
            state.SkipWithError("the walk did not reach every package");
        benchmark::DoNotOptimize(report);
    }
}

// The registry test server, when its script is at hand.
struct TestServer {
    // Stays -1 when spawning fails, so the destructor neither signals nor waits.
    pid_t pid = -1;
    // Write end of the server's stdin, held open for the server's lifetime and closed first on
    // teardown.
    int input = -1;
    // Empty unless the server announced a port; both download benchmarks test this before running.
    std::string origin;

    TestServer()
    {
        int toServer[2], fromServer[2];
        // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 actions place the
        // child's ends on descriptors 0 and 1. On failure the constructor returns with origin
        // empty.
        if (::pipe2(toServer, O_CLOEXEC) != 0 || ::pipe2(fromServer, O_CLOEXEC) != 0) return;
        // ORV_REGISTRY_TEST_SERVER supplies the script path passed to python3.
        const std::string script = ORV_REGISTRY_TEST_SERVER;
        char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toServer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
        if (posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toServer[0]);
        ::close(fromServer[1]);
        input = toServer[1];
        std::string line;
        char c = 0;
        pollfd readable{fromServer[0], POLLIN, 0};
        // Reads one byte per poll until a newline arrives; each wait lasts at most 30 s, and a
        // timeout, read error or end of stream ends the loop early.
        while (line.find('\n') == std::string::npos && ::poll(&readable, 1, 30000) > 0 &&
               ::read(fromServer[0], &c, 1) == 1)
            line += c;
        ::close(fromServer[0]);
        if (line.rfind("PORT ", 0) == 0) origin = "http://127.0.0.1:" + std::to_string(std::stoi(line.substr(5)));
    }
    ~TestServer()
    {
        // Closing stdin before SIGTERM gives the server end of input; waitpid then reaps it.
        if (input >= 0) ::close(input);
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Posts a JSON answer (status 200, a generated body of the given size, checksum on) to
    // /__test/next; both download benchmarks send it just before each download, and the reply is
    // ignored.
    void injectBody(std::uint64_t bytes) const
    {
        BasicHTTPRequest request;
        request.method = "POST";
        request.url = origin + "/__test/next";
        request.protocols = "http";
        request.body = nlohmann::json{{"status", 200}, {"generate", bytes}, {"checksum", true}}.dump();
        BasicHTTPTransfer::perform(BasicHTTPSession{}, request);
    }
};

// 100 MiB, 104,857,600 bytes.
constexpr std::uint64_t streamedBytes = 100u * 1024u * 1024u;

void BM_StreamDownload100MB(benchmark::State& state)
{
    static TestServer server;
    // Returns without entering the state loop, as a skipped benchmark must.
    if (server.origin.empty()) return state.SkipWithError("the registry test server did not start");
    const fs::path folder = temporaryFolder("orv-registry-stream");
    ORVRegistryClient client(server.origin, std::make_shared<BasicHTTPSession>());
    // The limit equals the body size exactly, so each download sits at the client's cap.
    client.maximumDownloadBytes = streamedBytes;
    for (auto _ : state) {
        // Pausing around the injection keeps the setup request out of the measured time.
        state.PauseTiming();
        server.injectBody(streamedBytes);
        state.ResumeTiming();
        const auto download = client.downloadPackage("math", "1.0.0", folder);
        // Each spool file is removed at once, so three runs never hold 300 MiB on disk.
        fs::remove(*download.spoolFile);
    }
    // With three iterations this reports 3 × 104,857,600 = 314,572,800 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * streamedBytes));
    fs::remove_all(folder);
}

void BM_StreamDownload100MBWithCurl(benchmark::State& state)
{
    // A separate static server, so this benchmark runs against its own python3 process.
    static TestServer server;
    if (server.origin.empty()) return state.SkipWithError("the registry test server did not start");
    const fs::path folder = temporaryFolder("orv-registry-curl");
    const std::string output = (folder / "download.zip").string();
    const std::string url = server.origin + "/api/v1/packages/math/1.0.0/download";
    for (auto _ : state) {
        state.PauseTiming();
        server.injectBody(streamedBytes);
        state.ResumeTiming();
        // curl -s -o writes each download over the same download.zip.
        char* argv[] = {const_cast<char*>("curl"),         const_cast<char*>("-s"),        const_cast<char*>("-o"),
                        const_cast<char*>(output.c_str()), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = -1;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0) return state.SkipWithError("no curl");
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * streamedBytes));
    fs::remove_all(folder);
}

} // namespace

BENCHMARK(BM_ResolveDependencies1000x10)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// UseRealTime measures wall time, since the work happens in sockets or a child process that this
// process's CPU time would not count.
BENCHMARK(BM_StreamDownload100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_StreamDownload100MBWithCurl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
