#pragma once
// The failures of the capability broker's operations; the description, "[ORVOS:<code>] <message>",
// is the text the library receives.
#include <stdexcept>
#include <string>

class ORVBrokerError : public std::runtime_error {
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

    // The cases without values.
    explicit ORVBrokerError(Case errorCase);
    static ORVBrokerError denied(const std::string& capability);
    static ORVBrokerError unsupported(const std::string& capability, const std::string& operation);

    Case errorCase() const { return errorCase_; }
    // The error code's text, "invalid-payload" for instance.
    const std::string& code() const { return code_; }

private:
    ORVBrokerError(Case errorCase, std::string code, const std::string& message);
    Case errorCase_;
    std::string code_;
};
