/*
 * Gives each per-dispatch limit a default with its settings range: a budget of 2,500,000
 * statements within 250,000 to 100,000,000, a timeout of 30 s within 1 to 300 s, and a subroutine
 * depth of 32 within 1 to 64.
 */
#pragma once
#include <cstdint>

// Defaults and settings ranges of the per-dispatch safety limits.
struct BasicExecutionDefaults {
    // The deleted constructor makes the struct serve only as a scope for its constants.
    BasicExecutionDefaults() = delete;

    static constexpr std::int64_t statementBudget = 2'500'000;
    static constexpr std::int64_t minimumStatementBudget = 250'000;
    static constexpr std::int64_t maximumStatementBudget = 100'000'000;
    static constexpr double dispatchTimeoutSeconds = 30.0;
    static constexpr double minimumDispatchTimeoutSeconds = 1.0;
    static constexpr double maximumDispatchTimeoutSeconds = 300.0;
    static constexpr int subroutineDepthLimit = 32;
    static constexpr int minimumSubroutineDepthLimit = 1;
    static constexpr int maximumSubroutineDepthLimit = 64;
};
