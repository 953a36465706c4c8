#pragma once
#include "Core/BasicExecutionDiagnosticContext.hpp"
#include "Core/BasicExecutionLimitClassification.hpp"
#include "Core/BasicExecutionLimitKind.hpp"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

class BasicLanguageError;

// A failure of the language core as the user sees it.
struct BasicDiagnostic {
    enum class Severity : unsigned char { error, warning };

    Severity severity = Severity::error;
    std::string message;
    int line = 1;
    int column = 1;
    std::optional<std::string> sourceName;
    std::optional<BasicExecutionDiagnosticContext> executionContext;

    // "Error" or "Warning".
    static std::string_view rawValue(Severity severity);
    static std::optional<Severity> severityFromRawValue(std::string_view rawValue);

    // "<severity>-<sourceName>-<line>-<column>-<message>".
    std::string id() const;
    // The multi-line report: the first line, then the context lines when a context is present.
    std::string description() const;

    // A language error gives its message, position and context; any other error its what()
    // at 1:1 without a source name.
    static BasicDiagnostic fromError(const BasicLanguageError& error);
    static BasicDiagnostic fromError(const std::exception& error);
    // The same for the exception being handled (call inside a catch block).
    static BasicDiagnostic fromCurrentException();

    friend bool operator==(const BasicDiagnostic&, const BasicDiagnostic&) = default;
};
