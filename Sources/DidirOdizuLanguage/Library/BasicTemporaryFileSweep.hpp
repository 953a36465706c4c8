#pragma once
// Removes what earlier runs left in the private temporary folder: rendered music
// ("Orvanta-Music/music-<UUID>.wav") and downloaded images ("Orvanta-ImageCache"), so the
// folder (often RAM-backed) does not grow without bound. Files younger than `minimumAge` are
// kept: a window may still be about to open them. Never creates a folder; never throws.
#include <chrono>

struct BasicTemporaryFileSweep {
    BasicTemporaryFileSweep() = delete;

    static constexpr std::chrono::minutes defaultMinimumAge{10};

    // Sweeps now; returns the number of files removed.
    static int sweep(std::chrono::seconds minimumAge = defaultMinimumAge);
    // Sweeps at most once a minute per process (called at the start of every run).
    static void sweepOccasionally() noexcept;
};
