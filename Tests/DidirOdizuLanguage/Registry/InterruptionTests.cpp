// A process killed in the middle of a download into the store, or of an index write, leaves
// the old or the new state: no partial archive, only restore points that verify, a readable index.
#include "Registry/ORVRegistryPackageStore/ORVRegistryStoreRecords.hpp"
#include "RegistryClientFixture.hpp"
#include "StoreFixture.hpp"

#include <csignal>
#include <random>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using RegistryTesting::StoreTest;

namespace {

// Runs `work` in a child process and kills it after `milliseconds`.
void killMidway(const std::function<void()>& work, int milliseconds)
{
    // The child runs the work and leaves through _exit, which skips atexit handlers and the test
    // framework's teardown in the copied process; exceptions are swallowed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            work();
        } catch (...) {
        }
        ::_exit(0);
    }
    // SIGKILL gives the child no chance to clean up, which is the interruption being tested;
    // waitpid reaps it before the parent inspects the files.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// The peak resident size of this process in KiB.
long peakResidentKiB()
{
    // VmHWM is the peak resident set, given in kB; -1 means the line was not found.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

} // namespace

TEST_F(StoreTest, IndexWritesSurviveAKillAtAnyMoment)
{
    install("seed", "1.0.0");
    // A fixed seed keeps the kill times, 20 to 99 ms, the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        killMidway(
            [&] {
                // The child rewrites the index endlessly with 0 to 49 dependencies, so the kill
                // lands in the middle of some write.
                for (int i = 0;; ++i) {
                    auto packages = store();
                    packages.recordInstallation(
                        "seed", "1.0.0", std::string(64, 'b'), storePath() / "seed-1.0.0.swlib",
                        std::vector<std::string>(static_cast<std::size_t>(i % 50), "dependency"));
                }
            },
            20 + static_cast<int>(random() % 80));
        const auto text = read(store().indexURL());
        const auto decoded = ORVRegistryStoreRecords::decodeIndex(text);
        // After each kill the index must still decode and hold exactly the one seed record.
        ASSERT_TRUE(decoded) << "round " << round << ": " << text.substr(0, 200);
        ASSERT_EQ(decoded->size(), 1u);
    }
}

TEST_F(StoreTest, DownloadsIntoTheStoreSurviveAKillAtAnyMoment)
{
    const auto fixture = folder_.write("fixture.json", RegistryTesting::fixtureJSON);
    RegistryTesting::Server server(fixture);
    std::mt19937 random(11);
    for (int round = 0; round < 6; ++round) {
        // 400000 bytes sent 4000 at a time every 4 ms take about 400 ms, so kills between 50 and
        // 649 ms land before, during and after the download.
        server.inject(
            {{"status", 200}, {"generate", 400000}, {"checksum", true}, {"drip", 0.004}, {"dripBytes", 4000}});
        killMidway(
            [&] {
                auto packages = store();
                const ORVRegistryClient client(server.origin(), server.session());
                const auto download =
                    client.downloadPackage("math", "1." + std::to_string(round) + ".0", packages.spoolDirectory());
                packages.cacheVerifiedArchiveFile(*download.spoolFile, "math", "1." + std::to_string(round) + ".0",
                                                  download.sha256);
            },
            50 + static_cast<int>(random() % 600));
        server.reset();
        for (const auto& entry : fs::recursive_directory_iterator(storePath() / "Cache")) {
            const std::string name = entry.path().filename().string();
            // Any .zip in the cache must hold all 400000 bytes; a shorter one is a partial
            // archive.
            if (name.size() > 4 && name.substr(name.size() - 4) == ".zip") {
                EXPECT_EQ(fs::file_size(entry.path()), 400000u) << "a partial archive: " << entry.path();
            }
        }
        // Every archive the store lists must pass a verified read.
        for (const auto& archive : store().cachedArchives())
            EXPECT_NO_THROW(store().readVerifiedCachedArchive(archive.slug, archive.version)) << archive.id();
    }
}

TEST(RegistryStreaming, AHundredMegabyteDownloadStaysSmallInMemory)
{
    ModuleTestFolder folder;
    const auto fixture = folder.write("fixture.json", RegistryTesting::fixtureJSON);
    RegistryTesting::Server server(fixture);
    // A 100 MiB body with the download cap raised to match; peak resident growth must stay under
    // 16 MiB, which only a streamed download can meet.
    constexpr std::uint64_t size = 100u * 1024u * 1024u;
    server.inject({{"status", 200}, {"generate", size}, {"checksum", true}});
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The measurement runs in a forked child and comes back through the pipe; -1 is sent when the
    // download throws or the file size differs.
    if (child == 0) {
        long growth = -1;
        try {
            ORVRegistryClient client(server.origin(), server.session());
            client.maximumDownloadBytes = size;
            const long before = peakResidentKiB();
            const auto download = client.downloadPackage("math", "1.0.0", folder.root());
            if (fs::file_size(*download.spoolFile) == size) growth = peakResidentKiB() - before;
        } catch (...) {
        }
        (void)!::write(pipeEnds[1], &growth, sizeof growth);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // -2 survives only if the read comes up short, which the assert catches.
    long growth = -2;
    ASSERT_EQ(::read(pipeEnds[0], &growth, sizeof growth), static_cast<ssize_t>(sizeof growth));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_GE(growth, 0) << "the download failed";
    EXPECT_LT(growth, 16 * 1024) << "KiB of peak resident growth";
}
