/*
 * Implements the capability error: one factory per case, the kebab-case code texts, recovery
 * suggestions keyed by code, and the conversion of any thrown exception into this type. A coded
 * description starts "[ORVOS:code]", and fromDescription parses it back into a code and a message.
 * The cached description is filled in the constructor after every other member is set.
 */
#include "ORVOSCapabilityError.hpp"

#include "Capabilities/ORVOSCapabilityText.hpp"
#include "Foundation/BasicPlatformWording.hpp"

namespace {

using Code = ORVOSCapabilityErrorCode;

// Entries must stay in enum order. text() indexes the table by the enum's numeric value, and
// allCases() copies the codes in table order.
constexpr std::array<std::pair<Code, std::string_view>, 14> codeTexts{{
    {Code::noActiveHostContext, "no-active-host-context"},
    {Code::capabilityNotDeclared, "capability-not-declared"},
    {Code::unsupportedOperation, "unsupported-operation"},
    {Code::permissionDenied, "permission-denied"},
    {Code::userCancelled, "user-cancelled"},
    {Code::invalidPayload, "invalid-payload"},
    {Code::payloadTooLarge, "payload-too-large"},
    {Code::resourceLimit, "resource-limit"},
    {Code::unavailable, "unavailable"},
    {Code::timeout, "timeout"},
    {Code::networkRejected, "network-rejected"},
    {Code::incompatibleHost, "incompatible-host"},
    {Code::hostFailure, "host-failure"},
    {Code::unknown, "unknown"},
}};

// Each code has its own hint. The return after the switch covers values outside the enum.
std::string_view suggestionFor(Code code)
{
    switch (code) {
    case Code::capabilityNotDeclared:
        return "Declare the capability in the .swlib manifest, then rebuild and relink the provider.";
    case Code::unsupportedOperation:
        return "Check the SDK operation catalog and use an operation supported by this SDK version.";
    case Code::permissionDenied:
        return "Explain why the feature is needed and let the user review OS Capability Review and macOS Privacy & "
               "Security settings.";
    case Code::userCancelled: return "Allow the user to retry the operation when they are ready.";
    case Code::invalidPayload:
        return "Validate the request fields and retry with a payload matching the operation schema.";
    case Code::payloadTooLarge: return "Reduce the payload to the documented operation limit.";
    case Code::resourceLimit: return "Close an existing resource session before opening another one.";
    case Code::unavailable: return "Check hardware availability, app state, and the relevant macOS service.";
    case Code::timeout: return "Retry when the system service is responsive; avoid tight retry loops.";
    case Code::networkRejected: return "Check the HTTPS destination, response status, and redirect behavior.";
    case Code::incompatibleHost: return "Update Orvanta or rebuild the native library with a compatible SDK.";
    case Code::hostFailure: return "Inspect the Orvanta and Brisola diagnostics before retrying.";
    case Code::unknown: return "Inspect the diagnostic message and host logs.";
    case Code::noActiveHostContext: return "Call the SDK only while your provider is being invoked by Brisola.";
    }
    return "Inspect the diagnostic message and host logs.";
}

// Marks the start of a coded description; the code runs up to the first ']'.
constexpr std::string_view codedPrefix = "[ORVOS:";

} // namespace

namespace ORVOSCapabilityErrorCodes {

// A direct index lookup with no search, so it depends on codeTexts being in enum order.
std::string_view text(ORVOSCapabilityErrorCode code) { return codeTexts[static_cast<std::size_t>(code)].second; }

// A linear search over the 14 entries. Unknown text returns nothing, which fromDescription turns
// into unknown.
std::optional<ORVOSCapabilityErrorCode> fromText(std::string_view text)
{
    for (const auto& [code, value] : codeTexts)
        if (value == text) return code;
    return std::nullopt;
}

const std::array<ORVOSCapabilityErrorCode, 14>& allCases()
{
    // Built once from the table, so the order matches codeTexts.
    static const std::array<ORVOSCapabilityErrorCode, 14> cases = [] {
        std::array<ORVOSCapabilityErrorCode, 14> list{};
        for (std::size_t index = 0; index < list.size(); ++index) list[index] = codeTexts[index].first;
        return list;
    }();
    return cases;
}

} // namespace ORVOSCapabilityErrorCodes

ORVOSCapabilityError::ORVOSCapabilityError(Case errorCase, ORVOSCapabilityErrorCode code, std::string capability,
                                           std::string operation, std::string message)
    : case_(errorCase), remoteCode_(code), capability_(std::move(capability)), operation_(std::move(operation)),
      message_(std::move(message))
{
    // Computed last because errorDescription reads case_, capability_, operation_ and message_,
    // which are all initialised by now.
    description_ = errorDescription();
}

ORVOSCapabilityError ORVOSCapabilityError::notDeclared(std::string capability)
{
    // Each factory fixes the code that goes with its case. Only remoteFailure accepts an arbitrary
    // code.
    return {Case::notDeclared, Code::capabilityNotDeclared, std::move(capability), {}, {}};
}

ORVOSCapabilityError ORVOSCapabilityError::unsupportedOperation(std::string capability, std::string operation)
{
    return {Case::unsupportedOperation, Code::unsupportedOperation, std::move(capability), std::move(operation), {}};
}

ORVOSCapabilityError ORVOSCapabilityError::denied(std::string capability)
{
    return {Case::denied, Code::permissionDenied, std::move(capability), {}, {}};
}

ORVOSCapabilityError ORVOSCapabilityError::hostFailure(std::string message)
{
    return {Case::hostFailure, Code::hostFailure, {}, {}, std::move(message)};
}

ORVOSCapabilityError ORVOSCapabilityError::remoteFailure(ORVOSCapabilityErrorCode code, std::string message)
{
    return {Case::remoteFailure, code, {}, {}, std::move(message)};
}

ORVOSCapabilityError ORVOSCapabilityError::noActiveHostContext()
{
    return {Case::noActiveHostContext, Code::noActiveHostContext, {}, {}, {}};
}

// For example, "[ORVOS:timeout] Slow" gives remoteFailure(timeout, "Slow"), and "[ORVOS:nope] x"
// gives code unknown with message "x". "[ORVOS:timeout]" with nothing after it keeps the whole
// text as the message. Text with no prefix, or with no ']', becomes a hostFailure carrying the
// text.
ORVOSCapabilityError ORVOSCapabilityError::fromDescription(const std::string& text)
{
    if (text.starts_with(codedPrefix)) {
        // The search starts at the beginning; the prefix holds no ']', so the first one found
        // closes the code.
        const std::size_t close = text.find(']');
        if (close != std::string::npos) {
            const std::string codeText = text.substr(codedPrefix.size(), close - codedPrefix.size());
            const auto code = ORVOSCapabilityErrorCodes::fromText(codeText).value_or(Code::unknown);
            std::string message = ORVOSCapabilityText::trimmed(std::string_view(text).substr(close + 1));
            if (message.empty()) message = text;
            return remoteFailure(code, std::move(message));
        }
    }
    return hostFailure(text);
}

ORVOSCapabilityErrorCode ORVOSCapabilityError::code() const { return remoteCode_; }

// Host failures are always retryable, and remote ones only for the unavailable, timeout and
// hostFailure codes. notDeclared, unsupportedOperation, denied and noActiveHostContext never are.
bool ORVOSCapabilityError::isRetryable() const
{
    if (case_ == Case::hostFailure) return true;
    if (case_ == Case::remoteFailure)
        return remoteCode_ == Code::unavailable || remoteCode_ == Code::timeout || remoteCode_ == Code::hostFailure;
    return false;
}

// Host and remote failures show their message verbatim. The other cases build their text from the
// capability and operation names.
std::string ORVOSCapabilityError::errorDescription() const
{
    switch (case_) {
    case Case::notDeclared:
        return "The extension did not declare the '" + capability_ + "' capability in its manifest.";
    case Case::unsupportedOperation:
        return "The operation '" + operation_ + "' is not supported for capability '" + capability_ + "'.";
    case Case::denied: return "The user denied the '" + capability_ + "' request.";
    case Case::hostFailure:
    case Case::remoteFailure: return message_;
    case Case::noActiveHostContext: return "No Orvanta capability context is active for this call.";
    }
    return message_;
}

std::string ORVOSCapabilityError::recoverySuggestion() const
{
    // The suggestion is keyed by code rather than case, so a remoteFailure gets the hint for the
    // code it carried.
    return BasicPlatformWording::adapted(suggestionFor(remoteCode_));
}

bool ORVOSCapabilityError::operator==(const ORVOSCapabilityError& other) const
{
    // description_ is left out because it is derived from the compared fields.
    return case_ == other.case_ && remoteCode_ == other.remoteCode_ && capability_ == other.capability_ &&
        operation_ == other.operation_ && message_ == other.message_;
}

// Turns any exception into an ORVOSCapabilityError. Errors of this type pass through unchanged,
// and standard exceptions are parsed from what(), so coded descriptions regain their code.
// Anything else, or a null pointer, becomes a hostFailure with a fixed message.
ORVOSCapabilityError ORVOSNormalizeHostError(std::exception_ptr failure)
{
    if (!failure)
        return ORVOSCapabilityError::hostFailure(
            "The capability request failed with an error that has no description.");
    try {
        std::rethrow_exception(failure);
    } catch (const ORVOSCapabilityError& error) {
        return error;
    } catch (const std::exception& error) {
        return ORVOSCapabilityError::fromDescription(error.what());
    } catch (...) {
        return ORVOSCapabilityError::hostFailure(
            "The capability request failed with an error that has no description.");
    }
}
