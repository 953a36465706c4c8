#pragma once
// The clamps that BasicInterpreter::run applies to its limits and to the desktop size.
#include "Core/BasicExecutionDefaults.hpp"

#include <cstdint>
#include <optional>

struct BasicDesktopSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const BasicDesktopSize&, const BasicDesktopSize&) = default;
};

struct BasicRunLimits {
    BasicRunLimits() = delete;

    // Wider than the settings ranges: a run accepts down to 1 statement and 0.01 seconds.
    static constexpr std::int64_t maximumStatementLimit = BasicExecutionDefaults::maximumStatementBudget;
    static constexpr double minimumExecutionTimeout = 0.01;
    static constexpr double maximumExecutionTimeout = BasicExecutionDefaults::maximumDispatchTimeoutSeconds;
    static constexpr int maximumSubroutineDepth = BasicExecutionDefaults::maximumSubroutineDepthLimit;
    static constexpr double defaultDesktopWidth = 1440;
    static constexpr double defaultDesktopHeight = 900;

    static std::int64_t clampedStatementLimit(std::int64_t limit);
    // A timeout that is not a number becomes the minimum.
    static double clampedExecutionTimeout(double seconds);
    static int clampedSubroutineDepth(int depth);
    // The given size, else ORV_DESKTOP_WIDTH / ORV_DESKTOP_HEIGHT, else 1440 by 900; at least 1 by 1.
    static BasicDesktopSize desktopSize(const std::optional<BasicDesktopSize>& given);
};
