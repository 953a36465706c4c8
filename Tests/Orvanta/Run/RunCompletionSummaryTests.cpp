/*
 * Checks the summary that summarizeRun builds from a hand-made BasicExecutionResult, the editor
 * text and any library warnings, and checks editorTextHoldsCode on its own. The table test expects
 * a precedence: cancellation over diagnostics, diagnostics over executed statements, and executed
 * statements over whether the editor text holds code outside comments. The other tests check how
 * diagnostic descriptions and grouped library warnings are appended to the lines, and that
 * warnings change only a success status.
 */
#include "Run/RunCompletionSummary.hpp"

#include <gtest/gtest.h>

namespace {

// Builds a diagnostic with only its message and line set; every other field keeps its default.
BasicDiagnostic errorAt(int line, std::string message)
{
    BasicDiagnostic diagnostic;
    diagnostic.message = std::move(message);
    diagnostic.line = line;
    return diagnostic;
}

// One row of the precedence table: the run's inputs and the expected first summary line and
// status.
struct SummaryCase {
    const char* name;
    bool cancelled;
    bool withDiagnostic;
    std::int64_t statements;
    const char* editorText;
    const char* firstLine;
    const char* status;
};

} // namespace

TEST(RunCompletionSummary, TheFirstMatchingRowOfTheCompletionTableWins)
{
    // The first row is both cancelled and carries a diagnostic, yet expects the stopped texts, so
    // cancellation must be checked before errors. The last two rows both ran zero statements and
    // differ only in whether the editor text holds a statement outside comments.
    const SummaryCase cases[] = {
        {"stopped beats errors", true, true, 5, "x = 1", "Your program was stopped.", "Program stopped"},
        {"error", false, true, 3, "x = 1",
         "Your program couldn't finish. Check the code around the line mentioned below.",
         "Your program stopped with an error"},
        {"finished", false, false, 1, "x = 1", "Your program finished successfully.", "Program finished"},
        {"code but nothing ran", false, false, 0, "' note\nSub A\nEndSub",
         "There isn't anything to run yet. Add a statement such as TextWindow.WriteLine(\"Hello!\") and try again.",
         "No program statements to run"},
        {"only comments", false, false, 0, "' just a comment\n\n   ' another",
         "Your program is empty. Add a line of code and press Run.", "Ready for your first line of code"},
    };
    for (const SummaryCase& c : cases) {
        BasicExecutionResult result;
        result.wasCancelled = c.cancelled;
        result.executedStatements = c.statements;
        if (c.withDiagnostic) {
            result.diagnostics.push_back(errorAt(2, "Something went wrong"));
        }
        // Empty braces pass no library warnings, so only the result and the editor text decide the
        // texts.
        RunCompletionSummary summary = summarizeRun(result, c.editorText, {});
        // Asserted first so front() is never called on an empty vector; the case name names the
        // failing row.
        ASSERT_FALSE(summary.lines.empty()) << c.name;
        EXPECT_EQ(summary.lines.front(), c.firstLine) << c.name;
        EXPECT_EQ(summary.status, c.status) << c.name;
    }
}

TEST(RunCompletionSummary, ListsEveryDiagnosticDescriptionInOrder)
{
    BasicExecutionResult result;
    result.diagnostics = {errorAt(1, "First problem"), errorAt(4, "Second problem")};
    RunCompletionSummary summary = summarizeRun(result, "x", {});
    // Three lines: the error headline, then one line per diagnostic holding its own description()
    // text, in the order of result.diagnostics.
    ASSERT_EQ(summary.lines.size(), 3u);
    EXPECT_EQ(summary.lines[1], result.diagnostics[0].description());
    EXPECT_EQ(summary.lines[2], result.diagnostics[1].description());
}

TEST(RunCompletionSummary, LibraryWarningsFollowInGroupOrderAndChangeOnlyASuccessStatus)
{
    RunLibraryWarnings warnings;
    warnings.nativeLibraries = {"Geometry could not be loaded"};
    warnings.sourceLibraries = {"Helpers: entry file missing", "Tools: bad manifest"};
    BasicExecutionResult finished;
    finished.executedStatements = 2;
    // No diagnostics, not cancelled and two executed statements make this the success row, so the
    // warnings block follows a blank line.
    RunCompletionSummary summary = summarizeRun(finished, "x = 1", warnings);
    // Source libraries come before native ones even though nativeLibraries was filled first; each
    // entry is indented by two spaces and a bullet.
    const std::vector<std::string> expected = {
        "Your program finished successfully.",
        "",
        "Library warnings: some features may be unavailable because a referenced library could not be loaded.",
        "Library details:",
        "Source libraries:",
        "  \u2022 Helpers: entry file missing",
        "  \u2022 Tools: bad manifest",
        "Native libraries:",
        "  \u2022 Geometry could not be loaded",
    };
    EXPECT_EQ(summary.lines, expected);
    EXPECT_EQ(summary.status, "Program finished with library warnings");

    BasicExecutionResult stopped;
    stopped.wasCancelled = true;
    // The same warnings on a cancelled run leave the stopped status untouched.
    EXPECT_EQ(summarizeRun(stopped, "x = 1", warnings).status, "Program stopped");
}

TEST(RunCompletionSummary, ALineHoldsCodeOnlyBeforeItsFirstApostrophe)
{
    // Empty text, whitespace and comment-only lines hold no code; a statement before a trailing
    // apostrophe does, and so does a lone EndSub after blank lines.
    EXPECT_FALSE(editorTextHoldsCode(""));
    EXPECT_FALSE(editorTextHoldsCode(" \t\n\r\n' x = 1\n  'y"));
    EXPECT_TRUE(editorTextHoldsCode("' comment\n  x = 1 ' trailing"));
    EXPECT_TRUE(editorTextHoldsCode("\n\nEndSub"));
}
