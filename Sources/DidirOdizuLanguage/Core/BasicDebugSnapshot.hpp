#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/BasicSourceLocation.hpp"

// Display name → display text of the program's variables, as the debugger shows them.
using BasicDebugVariables = std::map<std::string, std::string>;

// The parts of a snapshot that are costly to build: the interpreter makes them
// only when the debugger will see them (see BasicDebugSession::beforeStatement).
struct BasicDebugSnapshotDetails {
    BasicDebugVariables variables;
    // Names of the running subroutines, outermost first; empty in the main program.
    std::vector<std::string> callStack;
    // The innermost running loop, "<kind> loop · iteration <n>"; absent outside loops.
    std::optional<std::string> loopDescription;
};

// Where a debugged program stands.
struct BasicDebugSnapshot {
    // The statement about to run.
    BasicSourceLocation location;
    BasicDebugVariables variables;
    std::vector<std::string> callStack;
    std::optional<std::string> loopDescription;
    // Statements executed in the run before this one.
    std::int64_t executedStatements = 0;
    bool isPaused = false;
    bool isFinished = false;
    bool wasStopped = false;
    bool didFail = false;

    bool operator==(const BasicDebugSnapshot&) const = default;
};
