#pragma once
#include "Core/BasicExecutionDiagnosticContext.hpp"
#include "Core/BasicToken.hpp"

#include <exception>
#include <optional>
#include <string>

// The one error thrown inside the language core. Lexer, parser and import errors point at the
// offending token and carry no context; runtime and limit errors carry an `eof` token at the
// statement being executed and always a context.
class BasicLanguageError : public std::exception {
public:
    BasicLanguageError(std::string message_, BasicToken token_,
                       std::optional<BasicExecutionDiagnosticContext> executionContext_ = std::nullopt)
        : message(std::move(message_)), token(std::move(token_)), executionContext(std::move(executionContext_))
    {
    }

    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
    BasicToken token;
    std::optional<BasicExecutionDiagnosticContext> executionContext;
};
