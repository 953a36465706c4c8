#pragma once
#include <optional>
#include <string_view>

// Why the interpreter thinks a limit was reached.
enum class BasicExecutionLimitClassification : unsigned char {
    possibleInfiniteLoop,
    excessiveRenderingWork,
    recursiveEventDispatch,
    reentrantRendering,
    deepSubroutineCalls,
    executionBudgetExhausted,
    executionTimeout,
};

// The label, for example "Possible non-terminating loop".
std::string_view basicRawValue(BasicExecutionLimitClassification classification);
// The sentence that explains the label.
std::string_view basicInterpretation(BasicExecutionLimitClassification classification);
std::optional<BasicExecutionLimitClassification> basicExecutionLimitClassification(std::string_view rawValue);
