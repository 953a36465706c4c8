#pragma once
// The failures of the capability broker. The description is the coded text the library's OS SDK
// turns back into its error value: "[ORVOS:<code>] <message>".
#include <stdexcept>
#include <string>

class ORVCapabilityBrokerError : public std::runtime_error {
public:
    enum class Case {
        denied,
        unsupported,
        cancelled,
        invalidURL,
        invalidNamespace,
        invalidPayload,
        networkRejected,
        networkTimeout,
        redirectRejected,
        notRegularFile,
        notUTF8,
        directoryUnavailable,
        payloadTooLarge,
        resourceLimit,
        systemPermissionDenied,
        operationTimeout,
        clipboardUnavailable,
        applicationOpenFailed,
        invalidApplicationBundle,
        shareSheetUnavailable,
        invalidNotificationIdentifier,
    };

    explicit ORVCapabilityBrokerError(Case errorCase);
    static ORVCapabilityBrokerError denied(const std::string& capability);
    static ORVCapabilityBrokerError unsupported(const std::string& capability, const std::string& operation);

    Case errorCase() const { return errorCase_; }
    static std::string code(Case errorCase);

private:
    ORVCapabilityBrokerError(Case errorCase, const std::string& message);
    Case errorCase_;
};
