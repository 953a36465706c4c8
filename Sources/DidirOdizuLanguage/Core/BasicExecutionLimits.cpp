/*
 * Maps the two limit kinds and the seven limit classifications to their display labels and back,
 * and gives each classification an explanatory sentence. Classification text lives in one table
 * indexed by the enum's value, so label, interpretation and reverse lookup all read the same
 * entries. Reverse lookups compare the exact text and return nothing on a mismatch.
 */
#include "Core/BasicExecutionLimitClassification.hpp"
#include "Core/BasicExecutionLimitKind.hpp"

#include <array>

namespace {
using Classification = BasicExecutionLimitClassification;

// One row of the table: the label returned by basicRawValue and the sentence returned by
// basicInterpretation.
struct ClassificationText {
    Classification classification;
    std::string_view label;
    std::string_view interpretation;
};

// Rows must stay in the enum's declaration order, because textOf uses the enumerator's numeric
// value as the index; reordering either side pairs a classification with another's text.
constexpr std::array<ClassificationText, 7> classificationTexts{{
    {Classification::possibleInfiniteLoop, "Possible non-terminating loop",
     "The budget expired inside a While loop. This is evidence of a possible non-terminating loop, not proof "
     "that its condition can never become false."},
    {Classification::excessiveRenderingWork, "Excessive rendering work",
     "The budget expired while a loop was issuing graphics operations. This is classified as rendering-heavy "
     "work rather than assumed to be an infinite loop."},
    {Classification::recursiveEventDispatch, "Recursive event dispatch",
     "An event handler was entered while another event dispatch was still active. Check callbacks that "
     "synchronously trigger more input events."},
    {Classification::reentrantRendering, "Re-entrant rendering",
     "A graphics callback re-entered rendering while an earlier graphics callback was still active."},
    {Classification::deepSubroutineCalls, "Deep subroutine call chain",
     "The nested subroutine or runtime invocation depth reached its safety limit. Review the call stack for "
     "recursion or unexpectedly deep calls."},
    {Classification::executionBudgetExhausted, "Execution budget exhausted",
     "The statement budget was exhausted without enough evidence to attribute the workload to a loop, "
     "renderer, event redispatch or deep call chain."},
    {Classification::executionTimeout, "Execution wall-clock timeout",
     "The current top-level execution dispatch exceeded its independent wall-clock safety timeout. Later "
     "dispatches receive a fresh timer and statement budget; cumulative session telemetry does not consume "
     "either limit."},
}};

const ClassificationText& textOf(Classification classification)
{
    // For example executionTimeout, the seventh enumerator, has value 6 and reads the last row.
    return classificationTexts[static_cast<std::size_t>(classification)];
}
} // namespace

std::string_view basicRawValue(BasicExecutionLimitKind kind)
{
    // Anything other than statementBudget is reported with the wall-clock label.
    return kind == BasicExecutionLimitKind::statementBudget ? "Statement budget" : "Wall-clock timeout";
}

std::optional<BasicExecutionLimitKind> basicExecutionLimitKind(std::string_view rawValue)
{
    // Compares exactly, so a difference in case or spacing such as "statement budget" yields no
    // kind.
    for (auto kind : {BasicExecutionLimitKind::statementBudget, BasicExecutionLimitKind::wallClockTimeout})
        if (basicRawValue(kind) == rawValue) return kind;
    return std::nullopt;
}

std::string_view basicRawValue(BasicExecutionLimitClassification classification)
{
    return textOf(classification).label;
}

std::string_view basicInterpretation(BasicExecutionLimitClassification classification)
{
    return textOf(classification).interpretation;
}

std::optional<BasicExecutionLimitClassification> basicExecutionLimitClassification(std::string_view rawValue)
{
    // Linear scan of the seven rows; basicExecutionLimitClassification(basicRawValue(c)) gives
    // back c because every label is distinct.
    for (const auto& entry : classificationTexts)
        if (entry.label == rawValue) return entry.classification;
    return std::nullopt;
}
