#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A line of a source unit where a debug run pauses. `sourceName` is the name
// under which the interpreter reports locations, compared exactly.
struct BasicDebugBreakpoint {
    std::string sourceName;
    std::int64_t line = 0;

    bool operator==(const BasicDebugBreakpoint&) const = default;
};

template <> struct std::hash<BasicDebugBreakpoint> {
    std::size_t operator()(const BasicDebugBreakpoint& breakpoint) const noexcept
    {
        const std::size_t nameHash = std::hash<std::string>{}(breakpoint.sourceName);
        return nameHash ^
            (std::hash<std::int64_t>{}(breakpoint.line) + 0x9e3779b97f4a7c15ULL + (nameHash << 6) + (nameHash >> 2));
    }
};
