/*
 * Builds the broker's error values, each a case plus a description of the form "[ORVOS:<code>]
 * <message>". The code comes from code(), and the message is either a fixed sentence per case or,
 * for denied and unsupported, text naming the capability. Every message passes through the
 * platform wording before the code is put in front of it, so the SDK can read the code back
 * whatever the wording does.
 */
#include "CapabilityBroker/ORVCapabilityBrokerError.hpp"

#include "Shell/OrvantaPlatformWording.hpp"

namespace {
std::string fixedMessage(ORVCapabilityBrokerError::Case errorCase)
{
    using Case = ORVCapabilityBrokerError::Case;
    // denied and unsupported break out to an empty message. Their factories below build the text
    // with the capability and operation named instead.
    switch (errorCase) {
    case Case::denied:
    case Case::unsupported: break;
    case Case::cancelled: return "The user cancelled the operating-system file selection.";
    case Case::invalidURL: return "The network capability accepts HTTPS URLs only.";
    case Case::invalidNamespace: return "The requesting library namespace is empty or exceeds 128 UTF-8 bytes.";
    case Case::invalidPayload: return "The capability payload is malformed or exceeds the operation-specific limit.";
    case Case::networkRejected: return "The HTTPS response failed validation or returned a non-success status.";
    case Case::networkTimeout: return "The HTTPS request timed out.";
    case Case::redirectRejected:
        return "The HTTPS server redirected the request. Redirects are disabled because consent applies to one "
               "exact destination.";
    case Case::notRegularFile: return "The selected item is not a regular file.";
    case Case::notUTF8: return "The selected file is not UTF-8 text.";
    case Case::directoryUnavailable: return "The selected folder could not be listed.";
    case Case::payloadTooLarge: return "The capability payload exceeds the configured size limit.";
    case Case::resourceLimit:
        return "The library or host has reached its active WebSocket session limit. Close an existing session "
               "before connecting again.";
    case Case::systemPermissionDenied: return "macOS notification permission was not granted.";
    case Case::operationTimeout: return "The operating-system capability did not finish before its timeout.";
    case Case::clipboardUnavailable: return "macOS could not update the system clipboard.";
    case Case::applicationOpenFailed: return "macOS could not open the requested URL or application.";
    case Case::invalidApplicationBundle: return "Choose a valid macOS .app bundle.";
    case Case::shareSheetUnavailable: return "The native share sheet requires an active application window.";
    case Case::invalidNotificationIdentifier:
        return "The notification identifier is invalid or belongs to another library.";
    }
    // Reached only for a value outside the enumeration, giving an empty message.
    return {};
}

// The code is added after the wording step, so wording can never change the code. For example,
// networkTimeout gives "[ORVOS:timeout] " followed by the worded "The HTTPS request timed out.".
std::string described(ORVCapabilityBrokerError::Case errorCase, const std::string& message)
{
    const std::string worded = OrvantaPlatformWording::worded(QString::fromStdString(message)).toStdString();
    return "[ORVOS:" + ORVCapabilityBrokerError::code(errorCase) + "] " + worded;
}
} // namespace

// Used for every case except denied and unsupported, which have their own factories.
ORVCapabilityBrokerError::ORVCapabilityBrokerError(Case errorCase)
    : ORVCapabilityBrokerError(errorCase, fixedMessage(errorCase))
{
}

ORVCapabilityBrokerError::ORVCapabilityBrokerError(Case errorCase, const std::string& message)
    : std::runtime_error(described(errorCase, message)), errorCase_(errorCase)
{
}

ORVCapabilityBrokerError ORVCapabilityBrokerError::denied(const std::string& capability)
{
    // The capability name sits between typographic single quotes in the sentence.
    return {Case::denied, "The user denied capability \u2018" + capability + "\u2019 for this request."};
}

ORVCapabilityBrokerError ORVCapabilityBrokerError::unsupported(const std::string& capability,
                                                               const std::string& operation)
{
    return {Case::unsupported, "Unsupported capability operation: " + capability + "/" + operation + "."};
}

// Several cases share one code, so the SDK cannot tell them apart by code alone. For example,
// denied and systemPermissionDenied both give "permission-denied", and seven cases give
// "invalid-payload".
std::string ORVCapabilityBrokerError::code(Case errorCase)
{
    switch (errorCase) {
    case Case::denied:
    case Case::systemPermissionDenied: return "permission-denied";
    case Case::unsupported: return "unsupported-operation";
    case Case::cancelled: return "user-cancelled";
    case Case::invalidURL:
    case Case::invalidNamespace:
    case Case::invalidPayload:
    case Case::notRegularFile:
    case Case::notUTF8:
    case Case::invalidApplicationBundle:
    case Case::invalidNotificationIdentifier: return "invalid-payload";
    case Case::networkRejected:
    case Case::redirectRejected: return "network-rejected";
    case Case::networkTimeout:
    case Case::operationTimeout: return "timeout";
    case Case::directoryUnavailable:
    case Case::clipboardUnavailable:
    case Case::applicationOpenFailed:
    case Case::shareSheetUnavailable: return "unavailable";
    case Case::payloadTooLarge: return "payload-too-large";
    case Case::resourceLimit: return "resource-limit";
    }
    // An out-of-range value gives an empty code, so the prefix becomes "[ORVOS:] ".
    return {};
}
