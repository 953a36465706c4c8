/*
 * Maps each ORVBrokerError case to a fixed code and English message, and builds exception
 * descriptions of the form "[ORVOS:<code>] <message>". entry() is the single table. code() reads
 * it directly, message() passes its text through OrvantaPlatformWording::worded, and the
 * constructor that takes only a case joins both through coded(). The denied and unsupported
 * factories instead build their messages from the caller's capability and operation names.
 */
#include "CapabilityBroker/ORVBrokerError.hpp"

#include "Shell/OrvantaPlatformWording.hpp"

namespace {

// One row of the table; both pointers refer to string literals, so returning an Entry by value
// copies only two pointers.
struct Entry {
    const char* code;
    const char* message;
};

// Several cases share a code: seven map to invalid-payload and four to unavailable. The code alone
// cannot tell them apart; errorCase() can.
Entry entry(ORVBrokerError::Case errorCase)
{
    using Case = ORVBrokerError::Case;
    switch (errorCase) {
    case Case::denied: return {"permission-denied", "The user denied the capability for this request."};
    case Case::unsupported: return {"unsupported-operation", "Unsupported capability operation."};
    case Case::cancelled: return {"user-cancelled", "The user cancelled the operating-system file selection."};
    case Case::invalidURL: return {"invalid-payload", "The network capability accepts HTTPS URLs only."};
    case Case::invalidNamespace:
        return {"invalid-payload", "The requesting library namespace is empty or exceeds 128 UTF-8 bytes."};
    case Case::invalidPayload:
        return {"invalid-payload", "The capability payload is malformed or exceeds the operation-specific limit."};
    case Case::networkRejected:
        return {"network-rejected", "The HTTPS response failed validation or returned a non-success status."};
    case Case::networkTimeout: return {"timeout", "The HTTPS request timed out."};
    case Case::redirectRejected:
        return {"network-rejected",
                "The HTTPS server redirected the request. Redirects are disabled because "
                "consent applies to one exact destination."};
    case Case::notRegularFile: return {"invalid-payload", "The selected item is not a regular file."};
    case Case::notUTF8: return {"invalid-payload", "The selected file is not UTF-8 text."};
    case Case::directoryUnavailable: return {"unavailable", "The selected folder could not be listed."};
    case Case::payloadTooLarge:
        return {"payload-too-large", "The capability payload exceeds the configured size limit."};
    case Case::resourceLimit:
        return {"resource-limit",
                "The library or host has reached its active WebSocket session limit. Close an "
                "existing session before connecting again."};
    case Case::systemPermissionDenied: return {"permission-denied", "macOS notification permission was not granted."};
    case Case::operationTimeout:
        return {"timeout", "The operating-system capability did not finish before its timeout."};
    case Case::clipboardUnavailable: return {"unavailable", "macOS could not update the system clipboard."};
    case Case::applicationOpenFailed: return {"unavailable", "macOS could not open the requested URL or application."};
    case Case::invalidApplicationBundle: return {"invalid-payload", "Choose a valid macOS .app bundle."};
    case Case::shareSheetUnavailable:
        return {"unavailable", "The native share sheet requires an active application window."};
    case Case::invalidNotificationIdentifier:
        return {"invalid-payload", "The notification identifier is invalid or belongs to another library."};
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it
    // yields the code unavailable with an empty message.
    return {"unavailable", ""};
}

// Example: code "timeout" and message "The HTTPS request timed out." give "[ORVOS:timeout] The
// HTTPS request timed out.".
std::string coded(const std::string& code, const std::string& message) { return "[ORVOS:" + code + "] " + message; }

} // namespace

// Returns the bare code without the bracketed prefix that what() carries.
std::string ORVBrokerError::code(Case errorCase) { return entry(errorCase).code; }

std::string ORVBrokerError::message(Case errorCase)
{
    // The table text goes to QString, is reworded by OrvantaPlatformWording, then comes back as
    // std::string; code() skips this step.
    return OrvantaPlatformWording::worded(QString::fromUtf8(entry(errorCase).message)).toStdString();
}

// Delegates to the private constructor, so the code in the description is the one of the stored
// errorCase.
ORVBrokerError::ORVBrokerError(Case errorCase) : ORVBrokerError(errorCase, coded(code(errorCase), message(errorCase)))
{
}

// Stores the description verbatim; callers must already have added the "[ORVOS:<code>] " prefix.
ORVBrokerError::ORVBrokerError(Case errorCase, const std::string& description)
    : std::runtime_error(description), errorCase_(errorCase)
{
}

// The message names the capability between curly quotes and is built here rather than taken from
// the table, so it does not pass through worded().
ORVBrokerError ORVBrokerError::denied(const std::string& capability)
{
    return ORVBrokerError(
        Case::denied,
        coded(code(Case::denied), "The user denied capability \u2018" + capability + "\u2019 for this request."));
}

// Example: capability "network.https" and operation "upload" give "[ORVOS:unsupported-operation]
// Unsupported capability operation: network.https/upload.".
ORVBrokerError ORVBrokerError::unsupported(const std::string& capability, const std::string& operation)
{
    return ORVBrokerError(
        Case::unsupported,
        coded(code(Case::unsupported), "Unsupported capability operation: " + capability + "/" + operation + "."));
}
