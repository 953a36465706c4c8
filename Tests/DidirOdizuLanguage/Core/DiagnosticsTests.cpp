/*
 * Checks how BasicDiagnostic renders itself: a first line with severity, optional source name,
 * line and column, and an id that ignores the execution context. It also covers the indented
 * context lines a runtime error carries, which come in a fixed order and drop out when their
 * values are zero or unset. Other tests check that limit labels round-trip exactly and how
 * diagnostics are built from a BasicLanguageError, another exception or the one being handled.
 * Finally, a result fails only when it holds an error, and a cancellation flag set on another
 * thread stays set.
 */
#include "Core/BasicDiagnostic.hpp"
#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicExecutionResult.hpp"
#include "Core/BasicLanguageError.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// Always builds an error; tests that need a warning change the severity afterwards.
BasicDiagnostic error(std::string message, int line, int column, std::optional<std::string> sourceName,
                      std::optional<BasicExecutionDiagnosticContext> context = std::nullopt)
{
    return BasicDiagnostic{
        BasicDiagnostic::Severity::error, std::move(message), line, column, std::move(sourceName), std::move(context)};
}

// A context as a runtime error outside any loop, subroutine and event in the first dispatch has it.
BasicExecutionDiagnosticContext plainContext()
{
    // Only the fields a plain first dispatch has are set. Everything left at its default is what
    // the expected texts show as omitted or zero.
    BasicExecutionDiagnosticContext context;
    context.dispatchNumber = 1;
    context.executionBudget = 2'500'000;
    context.dispatchTimeoutSeconds = 30;
    context.dispatchElapsedSeconds = 0.0123;
    context.statementsExecuted = 3;
    context.totalStatementsExecuted = 3;
    return context;
}

TEST(Diagnostics, FirstLineWithAndWithoutSourceName)
{
    EXPECT_EQ(error("Expected 'EndIf' to close the If block.", 3, 1, "Main.sb").description(),
              "Error at Main.sb:3:1: Expected 'EndIf' to close the If block.");
    // Without a source name the location is shown as line:column only.
    EXPECT_EQ(error("Boom.", 3, 5, std::nullopt).description(), "Error at 3:5: Boom.");
    auto warning = error("Careful.", 2, 4, "Main.sb");
    warning.severity = BasicDiagnostic::Severity::warning;
    EXPECT_EQ(warning.description(), "Warning at Main.sb:2:4: Careful.");
}

TEST(Diagnostics, Id)
{
    EXPECT_EQ(error("Boom.", 3, 5, "Main.sb").id(), "Error-Main.sb-3-5-Boom.");
    // A missing source name leaves an empty field between the dashes.
    EXPECT_EQ(error("Boom.", 3, 5, std::nullopt).id(), "Error--3-5-Boom.");
    // Equality covers the context; the id does not.
    const auto withContext = error("Boom.", 3, 5, "Main.sb", plainContext());
    const auto withoutContext = error("Boom.", 3, 5, "Main.sb");
    EXPECT_NE(withContext, withoutContext);
    EXPECT_EQ(withContext.id(), withoutContext.id());
}

TEST(Diagnostics, SeverityRawValues)
{
    EXPECT_EQ(BasicDiagnostic::rawValue(BasicDiagnostic::Severity::error), "Error");
    EXPECT_EQ(BasicDiagnostic::rawValue(BasicDiagnostic::Severity::warning), "Warning");
    EXPECT_EQ(BasicDiagnostic::severityFromRawValue("Warning"), BasicDiagnostic::Severity::warning);
    // Parsing is case-sensitive: only the exact raw value "Warning" or "Error" is accepted.
    EXPECT_EQ(BasicDiagnostic::severityFromRawValue("error"), std::nullopt);
}

TEST(Diagnostics, PlainRuntimeErrorContextLines)
{
    // Depth, dispatch, budget and active-time lines appear even at depth 0. The elapsed time is
    // shown with three decimals, so 0.0123 prints as 0.012, and the budget reads
    // statementsExecuted / executionBudget.
    EXPECT_EQ(error("Division by zero.", 4, 1, "Main.sb", plainContext()).description(),
              "Error at Main.sb:4:1: Division by zero.\n"
              "  Invocation depth: 0 \u00B7 Subroutine depth: 0\n"
              "  Dispatch: #1\n"
              "  Execution budget: 3 / 2500000 statements in this dispatch\n"
              "  Dispatch active time: 0.012 s / 30.000 s (explicit input, Program.Delay and marked bounded external "
              "waits excluded)\n"
              "  Total statements executed: 3");
}

TEST(Diagnostics, FullContextLinesInOrder)
{
    BasicExecutionDiagnosticContext context = plainContext();
    context.classification = BasicExecutionLimitClassification::possibleInfiniteLoop;
    context.currentSubroutine = "Inner";
    context.callStack = {"Outer", "Inner", "Extra"};
    context.callStackLocations = {{"Main.sb", 10, 1}, {"Lib.sb", 2, 5}};
    context.eventType = "MouseDown";
    context.loopKind = "While";
    context.loopIterationCount = 12;
    context.loopSourceLocation = BasicSourceLocation{"Main.sb", 7, 3};
    context.totalLoopIterations = 40;
    context.eventDispatchDepth = 1;
    context.invocationDepth = 2;
    context.subroutineDepth = 2;
    context.reachedLimit = BasicExecutionLimitKind::statementBudget;
    context.renderOperations = 9;
    context.renderOperationsInActiveLoop = 4;
    context.dispatchElapsedSeconds = 1.5;
    // The call stack has three names but two locations; they pair by position, so the third name
    // prints without brackets. The interpretation names the loop kind taken from loopKind.
    EXPECT_EQ(error("Limit.", 7, 3, "Main.sb", context).description(),
              "Error at Main.sb:7:3: Limit.\n"
              "  Classification: Possible non-terminating loop\n"
              "  Interpretation: The budget expired inside a While loop. This is evidence of a possible "
              "non-terminating loop, not proof that its condition can never become false.\n"
              "  Current subroutine: Inner\n"
              "  Call stack:\n"
              "    Outer [Main.sb:10:1]\n"
              "    Inner [Lib.sb:2:5]\n"
              "    Extra\n"
              "  Event: MouseDown\n"
              "  Active loop: While, iteration 12 (started at Main.sb:7:3)\n"
              "  Total loop iterations: 40\n"
              "  Event dispatch depth: 1\n"
              "  Invocation depth: 2 \u00B7 Subroutine depth: 2\n"
              "  Dispatch: #1\n"
              "  Execution budget: 3 / 2500000 statements in this dispatch\n"
              "  Dispatch active time: 1.500 s / 30.000 s (explicit input, Program.Delay and marked bounded external "
              "waits excluded)\n"
              "  Limit reached: Statement budget\n"
              "  Total statements executed: 3\n"
              "  Graphics/render operations: 9 total (4 in active loop)");
}

TEST(Diagnostics, ConditionalLinesOmittedAtZero)
{
    BasicExecutionDiagnosticContext context; // nothing ran yet, no dispatch number
    context.loopKind = "For"; // a loop without a start location
    // With no dispatch number and nothing executed, the dispatch and total-statements lines
    // vanish, while depth, budget and active time stay even at zero. The loop line drops its start
    // location when none is given.
    const std::string description = error("X.", 1, 1, "Main.sb", context).description();
    EXPECT_EQ(description,
              "Error at Main.sb:1:1: X.\n"
              "  Active loop: For, iteration 0\n"
              "  Invocation depth: 0 \u00B7 Subroutine depth: 0\n"
              "  Execution budget: 0 / 0 statements in this dispatch\n"
              "  Dispatch active time: 0.000 s / 0.000 s (explicit input, Program.Delay and marked "
              "bounded external waits excluded)");
}

TEST(Diagnostics, LimitLabelsAndInterpretations)
{
    using C = BasicExecutionLimitClassification;
    const std::vector<std::pair<C, std::string>> labels = {
        {C::possibleInfiniteLoop, "Possible non-terminating loop"},
        {C::excessiveRenderingWork, "Excessive rendering work"},
        {C::recursiveEventDispatch, "Recursive event dispatch"},
        {C::reentrantRendering, "Re-entrant rendering"},
        {C::deepSubroutineCalls, "Deep subroutine call chain"},
        {C::executionBudgetExhausted, "Execution budget exhausted"},
        {C::executionTimeout, "Execution wall-clock timeout"},
    };
    // Each label must map back to its own classification, and every interpretation ends with a
    // period.
    for (const auto& [classification, label] : labels) {
        EXPECT_EQ(basicRawValue(classification), label);
        EXPECT_EQ(basicExecutionLimitClassification(label), classification);
        EXPECT_EQ(basicInterpretation(classification).back(), '.');
    }
    EXPECT_EQ(basicInterpretation(C::reentrantRendering),
              "A graphics callback re-entered rendering while an earlier graphics callback was still active.");
    // Parsing accepts only the display label, not the enumerator's spelling, and is
    // case-sensitive, as the statement budget checks show.
    EXPECT_EQ(basicExecutionLimitClassification("possibleInfiniteLoop"), std::nullopt);
    EXPECT_EQ(basicRawValue(BasicExecutionLimitKind::wallClockTimeout), "Wall-clock timeout");
    EXPECT_EQ(basicExecutionLimitKind("Statement budget"), BasicExecutionLimitKind::statementBudget);
    EXPECT_EQ(basicExecutionLimitKind("statement budget"), std::nullopt);
}

TEST(Diagnostics, FromErrors)
{
    const BasicLanguageError languageError("Bad.", BasicToken::symbol(":", 2, 7, "Lib.sb"));
    // A language error takes its line, column and source name from its token.
    EXPECT_EQ(BasicDiagnostic::fromError(languageError), error("Bad.", 2, 7, "Lib.sb"));
    const std::runtime_error other("Something broke.");
    // Any other exception becomes an error at 1:1 with no source name and the exception's message.
    EXPECT_EQ(BasicDiagnostic::fromError(other), error("Something broke.", 1, 1, std::nullopt));
    try {
        throw BasicLanguageError("Runtime.", BasicToken::eofAt({"Main.sb", 4, 2}), plainContext());
    } catch (...) {
        // Works on the exception currently being handled, keeping the context the language error
        // carried.
        EXPECT_EQ(BasicDiagnostic::fromCurrentException(), error("Runtime.", 4, 2, "Main.sb", plainContext()));
    }
}

TEST(ExecutionRecords, LocationDisplayAndResultSuccess)
{
    EXPECT_EQ((BasicSourceLocation{"Main.sb", 12, 5}).display(), "Main.sb:12:5");
    BasicExecutionResult result;
    // An empty result succeeds. Warnings alone do not make it fail, but a single error does.
    EXPECT_TRUE(result.succeeded());
    auto warning = error("W.", 1, 1, "Main.sb");
    warning.severity = BasicDiagnostic::Severity::warning;
    result.diagnostics = {warning};
    EXPECT_TRUE(result.succeeded());
    result.diagnostics.push_back(error("E.", 1, 1, "Main.sb"));
    EXPECT_FALSE(result.succeeded());
}

TEST(ExecutionRecords, CancellationStaysSetAcrossThreads)
{
    auto cancellation = std::make_shared<BasicExecutionCancellation>();
    EXPECT_FALSE(cancellation->isCancelled());
    // The lambda holds its own shared pointer to the flag. Cancelling a second time afterwards
    // leaves it set.
    std::thread stopper([cancellation] { cancellation->cancel(); });
    stopper.join();
    EXPECT_TRUE(cancellation->isCancelled());
    cancellation->cancel();
    EXPECT_TRUE(cancellation->isCancelled());
}

} // namespace
