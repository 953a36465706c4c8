/*
 * Chooses the Output panel's lines and the status line for a finished run from its result, the
 * editor text and the library warnings. The first matching case wins, in this order: cancelled,
 * diagnostics, at least one statement executed, editor text holding code, and otherwise an empty
 * program. Library warnings, if any, follow after a blank line, each group under its own title.
 */
#include "Run/RunCompletionSummary.hpp"

#include "Foundation/BasicUnicode.hpp"

namespace {

bool isBlank(std::string_view text) { return BasicUnicode::trimmed(text).empty(); }

void appendWarningGroup(std::vector<std::string>& lines, std::string_view title,
                        const std::vector<std::string>& failures)
{
    if (failures.empty()) {
        return;
    }
    lines.push_back(std::string(title) + ":");
    for (const std::string& failure : failures) {
        lines.push_back("  \u2022 " + failure);
    }
}

} // namespace

// Returns true at the first line whose part before a "'" is not blank after trimming. For example,
// "' note\n  x = 1" finds nothing on the first line and code on the second, while "" or "' only"
// gives false.
bool editorTextHoldsCode(std::string_view editorText)
{
    std::size_t start = 0;
    // The test is <= so that the piece after the last newline is checked too; after the last line,
    // start is one past the end and the loop stops.
    while (start <= editorText.size()) {
        std::size_t end = editorText.find('\n', start);
        if (end == std::string_view::npos) {
            end = editorText.size();
        }
        std::string_view line = editorText.substr(start, end - start);
        std::string_view beforeComment = line.substr(0, line.find('\''));
        if (!isBlank(beforeComment)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

RunCompletionSummary summarizeRun(const BasicExecutionResult& result, std::string_view editorText,
                                  const RunLibraryWarnings& warnings)
{
    RunCompletionSummary summary;
    if (result.wasCancelled) {
        summary.lines = {"Your program was stopped."};
        summary.status = "Program stopped";
    } else if (!result.diagnostics.empty()) {
        summary.lines = {"Your program couldn't finish. Check the code around the line mentioned below."};
        // Each diagnostic becomes its own line under the heading.
        for (const BasicDiagnostic& diagnostic : result.diagnostics) {
            summary.lines.push_back(diagnostic.description());
        }
        summary.status = "Your program stopped with an error";
    } else if (result.executedStatements > 0) {
        summary.lines = {"Your program finished successfully."};
        summary.status = "Program finished";
    } else if (editorTextHoldsCode(editorText)) {
        summary.lines = {
            "There isn't anything to run yet. Add a statement such as TextWindow.WriteLine(\"Hello!\") and try again."};
        summary.status = "No program statements to run";
    } else {
        summary.lines = {"Your program is empty. Add a line of code and press Run."};
        summary.status = "Ready for your first line of code";
    }

    if (!warnings.empty()) {
        summary.lines.push_back("");
        summary.lines.push_back(
            "Library warnings: some features may be unavailable because a referenced library could not be loaded.");
        summary.lines.push_back("Library details:");
        appendWarningGroup(summary.lines, "Source libraries", warnings.sourceLibraries);
        appendWarningGroup(summary.lines, "Native libraries", warnings.nativeLibraries);
        appendWarningGroup(summary.lines, "Orvanta libraries", warnings.orvantaLibraries);
        // The status names the warnings only when the run finished or had nothing to run; a
        // stopped or failed run keeps its own status.
        if (!result.wasCancelled && result.diagnostics.empty()) {
            summary.status = "Program finished with library warnings";
        }
    }
    return summary;
}
