#pragma once
#include <optional>
#include <string_view>

// The per-dispatch safety limit that a run reached.
enum class BasicExecutionLimitKind : unsigned char { statementBudget, wallClockTimeout };

// "Statement budget", "Wall-clock timeout": the label printed after "Limit reached:".
std::string_view basicRawValue(BasicExecutionLimitKind kind);
std::optional<BasicExecutionLimitKind> basicExecutionLimitKind(std::string_view rawValue);
