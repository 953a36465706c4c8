#pragma once
// The one error of every capability request, its fourteen codes, and the reading of the
// application's "[ORVOS:<code>] <message>" texts back into codes.
#include <array>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "ORVOSExport.hpp"

enum class ORVOSCapabilityErrorCode {
    noActiveHostContext,
    capabilityNotDeclared,
    unsupportedOperation,
    permissionDenied,
    userCancelled,
    invalidPayload,
    payloadTooLarge,
    resourceLimit,
    unavailable,
    timeout,
    networkRejected,
    incompatibleHost,
    hostFailure,
    unknown,
};

namespace ORVOSCapabilityErrorCodes {
ORVOS_API std::string_view text(ORVOSCapabilityErrorCode code);
// Exact, case-sensitive lookup by text value.
ORVOS_API std::optional<ORVOSCapabilityErrorCode> fromText(std::string_view text);
ORVOS_API const std::array<ORVOSCapabilityErrorCode, 14>& allCases();
} // namespace ORVOSCapabilityErrorCodes

class ORVOS_API ORVOSCapabilityError : public std::exception {
public:
    enum class Case { notDeclared, unsupportedOperation, denied, hostFailure, remoteFailure, noActiveHostContext };

    static ORVOSCapabilityError notDeclared(std::string capability);
    static ORVOSCapabilityError unsupportedOperation(std::string capability, std::string operation);
    static ORVOSCapabilityError denied(std::string capability);
    static ORVOSCapabilityError hostFailure(std::string message);
    static ORVOSCapabilityError remoteFailure(ORVOSCapabilityErrorCode code, std::string message);
    static ORVOSCapabilityError noActiveHostContext();

    // Any failure text as the SDK reads it: a coded application text becomes remoteFailure,
    // every other text hostFailure.
    static ORVOSCapabilityError fromDescription(const std::string& text);

    Case errorCase() const { return case_; }
    ORVOSCapabilityErrorCode code() const;
    bool isRetryable() const;
    // Associated values; empty where the case has none.
    const std::string& capability() const { return capability_; }
    const std::string& operation() const { return operation_; }
    const std::string& message() const { return message_; }

    std::string errorDescription() const;
    std::string recoverySuggestion() const;
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const ORVOSCapabilityError& other) const;

private:
    ORVOSCapabilityError(Case errorCase, ORVOSCapabilityErrorCode code, std::string capability, std::string operation,
                         std::string message);

    Case case_;
    ORVOSCapabilityErrorCode remoteCode_;
    std::string capability_;
    std::string operation_;
    std::string message_;
    std::string description_;
};

// Turns any failure into the SDK's error: an ORVOSCapabilityError passes unchanged, anything
// else is read from its description.
ORVOS_API ORVOSCapabilityError ORVOSNormalizeHostError(std::exception_ptr failure);
