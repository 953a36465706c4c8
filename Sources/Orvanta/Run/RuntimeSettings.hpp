#pragma once
// The four user settings that shape runs from the editor, read afresh from the settings store on
// every call. Stored values are passed on unchanged (the interpreter clamps the limits).
#include <cstdint>
#include <string_view>

namespace RuntimeSettings {

inline constexpr std::string_view statementBudgetKey = "Orvanta.Runtime.StatementBudget";
inline constexpr std::string_view dispatchTimeoutSecondsKey = "Orvanta.Runtime.DispatchTimeoutSeconds";
inline constexpr std::string_view subroutineDepthLimitKey = "Orvanta.Runtime.SubroutineDepthLimit";
inline constexpr std::string_view enableRawGIPUSBKey = "Orvanta.Input.EnableRawGIPUSB";

struct Limits {
    std::int64_t statementBudget;
    double dispatchTimeoutSeconds;
    std::int64_t subroutineDepthLimit;
};

Limits readLimits();
bool readEnableRawGIPUSB();

void writeStatementBudget(std::int64_t value);
void writeDispatchTimeoutSeconds(double value);
void writeSubroutineDepthLimit(std::int64_t value);
void writeEnableRawGIPUSB(bool value);

} // namespace RuntimeSettings
