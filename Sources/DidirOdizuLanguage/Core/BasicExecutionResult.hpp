#pragma once
#include "Core/BasicDiagnostic.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BasicRuntimeEventSession;

// What one run returns.
struct BasicExecutionResult {
    std::string output;
    std::vector<BasicDiagnostic> diagnostics;
    std::int64_t executedStatements = 0;
    std::shared_ptr<BasicRuntimeEventSession> eventSession;
    bool wasCancelled = false;

    // No diagnostic of severity error (warnings do not fail a run).
    bool succeeded() const
    {
        return std::none_of(diagnostics.begin(), diagnostics.end(), [](const BasicDiagnostic& diagnostic) {
            return diagnostic.severity == BasicDiagnostic::Severity::error;
        });
    }
};
