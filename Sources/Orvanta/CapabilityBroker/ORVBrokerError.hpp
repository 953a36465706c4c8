#pragma once
// The failures of the capability broker. The description is "[ORVOS:<code>] <message>", which
// the library's OS SDK turns back into its error value.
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

    explicit ORVBrokerError(Case errorCase);
    static ORVBrokerError denied(const std::string& capability);
    static ORVBrokerError unsupported(const std::string& capability, const std::string& operation);

    Case errorCase() const { return errorCase_; }
    // The code and message of a case without values.
    static std::string code(Case errorCase);
    static std::string message(Case errorCase);

private:
    ORVBrokerError(Case errorCase, const std::string& description);
    Case errorCase_;
};
