/*
 * Holds the interpreter's counters and position at a failure. BasicDiagnostic::description prints
 * them as context lines.
 */
#pragma once
#include "Core/BasicExecutionLimitClassification.hpp"
#include "Core/BasicExecutionLimitKind.hpp"
#include "Foundation/BasicSourceLocation.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Snapshot of the interpreter's counters when a failure happened while the program ran.
// Aggregate: initialise the 21 fields in this order.
struct BasicExecutionDiagnosticContext {
    std::optional<std::string> currentSubroutine;
    std::vector<std::string> callStack;
    // Pairs with callStack by index. A shorter list leaves the remaining names without a location.
    std::vector<BasicSourceLocation> callStackLocations;
    std::optional<std::string> eventType;
    std::optional<std::string> loopKind;
    std::optional<BasicSourceLocation> loopSourceLocation;
    // Printed only together with loopKind.
    std::int64_t loopIterationCount = 0;
    // Printed only when it is at least 1, as are eventDispatchDepth, dispatchNumber,
    // totalStatementsExecuted and renderOperations.
    std::int64_t totalLoopIterations = 0;
    std::int64_t eventDispatchDepth = 0;
    std::int64_t invocationDepth = 0;
    std::int64_t subroutineDepth = 0;
    std::int64_t dispatchNumber = 0;
    std::int64_t executionBudget = 0;
    // Seconds, printed with exactly three decimals; non-finite values print as nan, inf or -inf.
    double dispatchTimeoutSeconds = 0;
    double dispatchElapsedSeconds = 0;
    std::optional<BasicExecutionLimitKind> reachedLimit;
    std::int64_t statementsExecuted = 0;
    std::int64_t totalStatementsExecuted = 0;
    std::int64_t renderOperations = 0;
    std::int64_t renderOperationsInActiveLoop = 0;
    std::optional<BasicExecutionLimitClassification> classification;

    friend bool operator==(const BasicExecutionDiagnosticContext&, const BasicExecutionDiagnosticContext&) = default;
};
