#pragma once
// Turns a finished run into the Output panel's lines and the status line.
#include "Core/BasicExecutionResult.hpp"

#include <string>
#include <string_view>
#include <vector>

// Library failures of one run, each group a list of lines, shown in this order.
struct RunLibraryWarnings {
    std::vector<std::string> sourceLibraries;
    std::vector<std::string> nativeLibraries;
    std::vector<std::string> orvantaLibraries;

    bool empty() const { return sourceLibraries.empty() && nativeLibraries.empty() && orvantaLibraries.empty(); }
};

struct RunCompletionSummary {
    std::vector<std::string> lines;
    std::string status;
};

// A line holds code when the part before its first "'" is not blank.
bool editorTextHoldsCode(std::string_view editorText);

RunCompletionSummary summarizeRun(const BasicExecutionResult& result, std::string_view editorText,
                                  const RunLibraryWarnings& warnings);
