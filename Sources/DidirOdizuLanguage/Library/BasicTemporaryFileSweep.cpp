/*
 * Deletes old regular files from two subfolders of the per-user private temporary folder. In the
 * music folder, only files named music-*.wav are considered. In the image cache, every file is.
 * sweepOccasionally throttles sweep through a process-wide atomic timestamp, so repeated run
 * starts within a minute do no work. Failures on single entries are skipped, and sweepOccasionally
 * swallows any exception.
 */
#include "Library/BasicTemporaryFileSweep.hpp"

#include "Foundation/BasicTemporaryFolder.hpp"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool isMusicFile(const fs::path& path)
{
    const std::string name = path.filename().string();
    return name.rfind("music-", 0) == 0 && path.extension() == ".wav";
}

int sweepFolder(const fs::path& folder, std::chrono::seconds minimumAge, bool musicOnly)
{
    std::error_code error;
    // symlink_status means a folder that is itself a symlink is not followed. A missing folder
    // gives 0 and nothing is created.
    if (!fs::is_directory(fs::symlink_status(folder, error))) return 0;
    const auto cutoff = fs::file_time_type::clock::now() - minimumAge;
    int removed = 0;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code itemError;
        // Symlinks and non-regular entries are skipped. An error while inspecting one entry skips
        // that entry only.
        if (!entry->is_regular_file(itemError) || entry->is_symlink(itemError)) continue;
        if (musicOnly && !isMusicFile(entry->path())) continue;
        const auto modified = entry->last_write_time(itemError);
        // Example: with a 600 s minimum age, a file written 5 minutes ago is newer than the cutoff
        // and is kept.
        if (itemError || modified > cutoff) continue;
        if (fs::remove(entry->path(), itemError)) ++removed;
    }
    return removed;
}

} // namespace

int BasicTemporaryFileSweep::sweep(std::chrono::seconds minimumAge)
{
    const fs::path root = BasicTemporaryFolder::privateFolderPath(std::getenv("XDG_RUNTIME_DIR"), ::geteuid());
    return sweepFolder(root / "Orvanta-Music", minimumAge, true) +
        sweepFolder(root / "Orvanta-ImageCache", minimumAge, false);
}

void BasicTemporaryFileSweep::sweepOccasionally() noexcept
{
    // The minimum value marks "never swept", so the first call in a process always sweeps.
    static std::atomic<std::int64_t> lastSweep{std::numeric_limits<std::int64_t>::min()};
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::int64_t last = lastSweep.load(std::memory_order_relaxed);
    if (last != std::numeric_limits<std::int64_t>::min() && now - last < 60) return;
    // Only one of several concurrent callers wins the exchange and sweeps. Example: now 100 and
    // last 70 gives 30 < 60, so the call skips.
    if (!lastSweep.compare_exchange_strong(last, now)) return;
    try {
        sweep();
    } catch (...) {
        // Leftovers are only untidy; a run never fails for them.
    }
}
