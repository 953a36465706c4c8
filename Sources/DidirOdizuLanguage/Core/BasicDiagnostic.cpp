/*
 * Turns diagnostics into text: first a header with the severity, the optional source name, the
 * line and column, and the message, then indented context lines in a fixed order. It also builds
 * diagnostics from exceptions. A language error keeps its token position and context, and any
 * other error is placed at 1:1 with no source name. fromCurrentException rethrows the active
 * exception to classify it, so memory exhaustion gets the memory ceiling's fixed message.
 */
#include "Core/BasicDiagnostic.hpp"

#include "Core/BasicLanguageError.hpp"
#include "Core/BasicMemoryCeiling.hpp"

#include <charconv>
#include <cmath>

namespace {
// Exactly three decimals, independent of the process locale.
std::string threeDecimals(double value)
{
    // Non-finite values are written as nan, inf or -inf. Finite values are written in fixed
    // notation, for example 2.5 becomes "2.500".
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    // The largest finite double has 309 integer digits in fixed form, so with its sign, point and
    // three decimals it fits well within 400 characters.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    // An empty list gives an empty string, and the separator appears only between parts.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

void appendContextLines(std::vector<std::string>& lines, const BasicExecutionDiagnosticContext& context)
{
    using std::to_string;
    if (context.classification) {
        lines.push_back("  Classification: " + std::string(basicRawValue(*context.classification)));
        lines.push_back("  Interpretation: " + std::string(basicInterpretation(*context.classification)));
    }
    if (context.currentSubroutine) lines.push_back("  Current subroutine: " + *context.currentSubroutine);
    if (!context.callStack.empty()) {
        std::vector<std::string> entries;
        for (std::size_t i = 0; i < context.callStack.size(); ++i) {
            std::string entry = context.callStack[i];
            // Locations pair with names by index, and a name without a location is shown bare. For
            // example an entry reads "Draw [game:12:4]", and entries are joined one per indented
            // line.
            if (i < context.callStackLocations.size()) {
                const auto& location = context.callStackLocations[i];
                entry += " [" + location.sourceName.str() + ":" + to_string(location.line) + ":" +
                    to_string(location.column) + "]";
            }
            entries.push_back(std::move(entry));
        }
        lines.push_back("  Call stack:\n    " + joined(entries, "\n    "));
    }
    if (context.eventType) lines.push_back("  Event: " + *context.eventType);
    if (context.loopKind) {
        std::string line =
            "  Active loop: " + *context.loopKind + ", iteration " + to_string(context.loopIterationCount);
        if (context.loopSourceLocation) line += " (started at " + context.loopSourceLocation->display() + ")";
        lines.push_back(std::move(line));
    }
    // The iteration, dispatch-depth, dispatch-number, total-statement and render counters are
    // printed only when they are at least 1. The depths, the budget and the time are always
    // printed.
    if (context.totalLoopIterations >= 1)
        lines.push_back("  Total loop iterations: " + to_string(context.totalLoopIterations));
    if (context.eventDispatchDepth >= 1)
        lines.push_back("  Event dispatch depth: " + to_string(context.eventDispatchDepth));
    lines.push_back("  Invocation depth: " + to_string(context.invocationDepth) +
                    " \u00B7 Subroutine depth: " + to_string(context.subroutineDepth));
    if (context.dispatchNumber >= 1) lines.push_back("  Dispatch: #" + to_string(context.dispatchNumber));
    lines.push_back("  Execution budget: " + to_string(context.statementsExecuted) + " / " +
                    to_string(context.executionBudget) + " statements in this dispatch");
    lines.push_back("  Dispatch active time: " + threeDecimals(context.dispatchElapsedSeconds) + " s / " +
                    threeDecimals(context.dispatchTimeoutSeconds) +
                    " s (explicit input, Program.Delay and marked bounded external waits excluded)");
    if (context.reachedLimit) lines.push_back("  Limit reached: " + std::string(basicRawValue(*context.reachedLimit)));
    if (context.totalStatementsExecuted >= 1)
        lines.push_back("  Total statements executed: " + to_string(context.totalStatementsExecuted));
    if (context.renderOperations >= 1)
        lines.push_back("  Graphics/render operations: " + to_string(context.renderOperations) + " total (" +
                        to_string(context.renderOperationsInActiveLoop) + " in active loop)");
}
} // namespace

std::string_view BasicDiagnostic::rawValue(Severity severity)
{
    return severity == Severity::error ? "Error" : "Warning";
}

std::optional<BasicDiagnostic::Severity> BasicDiagnostic::severityFromRawValue(std::string_view rawValue)
{
    if (rawValue == "Error") return Severity::error;
    if (rawValue == "Warning") return Severity::warning;
    return std::nullopt;
}

std::string BasicDiagnostic::id() const
{
    // A missing source name leaves an empty segment, as in "Error--3-7-Overflow".
    return std::string(rawValue(severity)) + "-" + sourceName.value_or("") + "-" + std::to_string(line) + "-" +
        std::to_string(column) + "-" + message;
}

std::string BasicDiagnostic::description() const
{
    std::string location = std::to_string(line) + ":" + std::to_string(column);
    // The source name is prefixed only when present, giving for example "prog:3:7".
    if (sourceName) location = *sourceName + ":" + location;
    std::vector<std::string> lines;
    lines.push_back(std::string(rawValue(severity)) + " at " + location + ": " + message);
    if (executionContext) appendContextLines(lines, *executionContext);
    return joined(lines, "\n");
}

BasicDiagnostic BasicDiagnostic::fromError(const BasicLanguageError& error)
{
    return BasicDiagnostic{
        Severity::error,       error.message, error.token.line, error.token.column, error.token.sourceName.str(),
        error.executionContext};
}

BasicDiagnostic BasicDiagnostic::fromError(const std::exception& error)
{
    // A language error passed as std::exception still keeps its position and context.
    if (const auto* languageError = dynamic_cast<const BasicLanguageError*>(&error)) return fromError(*languageError);
    return BasicDiagnostic{Severity::error, error.what(), 1, 1, std::nullopt, std::nullopt};
}

BasicDiagnostic BasicDiagnostic::fromCurrentException()
{
    try {
        // Rethrowing the active exception lets the handlers below classify it, which is why this
        // must run inside a catch block.
        throw;
    } catch (const std::bad_alloc&) {
        return BasicDiagnostic{Severity::error, BasicMemoryCeiling::exhaustedMessage, 1, 1, std::nullopt, std::nullopt};
    } catch (const std::exception& error) {
        return fromError(error);
    } catch (...) {
        return BasicDiagnostic{Severity::error, "An unknown error occurred.", 1, 1, std::nullopt, std::nullopt};
    }
}
