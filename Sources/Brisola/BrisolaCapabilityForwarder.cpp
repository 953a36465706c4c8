/*
 * Checks each OS capability request a provider makes, sends it to the application's broker over
 * the host link, and turns the broker's reply into bytes. handlerFor captures a namespace and its
 * declared set in a handler whose every call goes through forward. forward checks the payload
 * size, the declaration and catalog authorization, then calls the broker with a fresh request id
 * and the Base64 payload. It maps a link failure, a timeout, an error text or an unusable reply to
 * a thrown error.
 */
#include "BrisolaCapabilityForwarder.hpp"

#include <cstdio>

#include "BrisolaHostError.hpp"
#include "Foundation/BasicBase64.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "ORVOSCapabilityCatalog.hpp"
#include "Packages/BasicLibraryRPCValue.hpp"

namespace {

// Log lines name the request, never its payload.
void log(const std::string& line)
{
    std::fprintf(stderr, "%s %s: %s\n", BrisolaHostError::logSubsystem, BrisolaHostError::logCategory, line.c_str());
}

} // namespace

BrisolaCapabilityForwarder::BrisolaCapabilityForwarder(BasicHostLink& link, std::chrono::milliseconds wait)
    : link_(link), wait_(wait)
{
}

ORVOSBytes BrisolaCapabilityForwarder::forward(const std::string& namespaceName,
                                               const std::set<std::string>& declaredCapabilities,
                                               const std::string& capability, const std::string& operation,
                                               const ORVOSBytes& payload)
{
    if (payload.size() > maximumPayloadBytes) throw BrisolaHostError::payloadTooLarge();
    // The declared set holds lowercased names, as registerProvider stores them, so the capability
    // is lowercased before the lookup.
    if (!declaredCapabilities.contains(BasicUnicode::lowercased(capability)))
        throw BasicLibraryRPCError::capabilityNotRequested(capability);
    if (!ORVOSCapabilityCatalog::isAuthorized(capability, operation, declaredCapabilities))
        throw BrisolaHostError::invalidPackage("The OS capability operation '" + capability + "/" + operation +
                                               "' is not supported by this SDK version.");

    // The request id is the only value tying the log lines of one request together.
    const std::string requestID = BasicUUID::randomText();
    log("Host forwarding OS capability request id=" + requestID + " namespace=" + namespaceName +
        " capability=" + capability + " operation=" + operation);
    std::optional<nlohmann::json> results;
    try {
        // An empty result here is reported below as a timeout, separately from a link error, which
        // is caught.
        results = link_.call(
            brokerSelector,
            nlohmann::json::array({requestID, namespaceName, capability, operation, BasicBase64::encode(payload)}),
            wait_);
    } catch (const BasicHostLinkError& error) {
        log("Orvanta link failed for capability request id=" + requestID + ": " + error.what());
        throw BrisolaHostError::invalidPackage(error.what());
    }
    if (!results) {
        log("Timed out waiting for Orvanta consent response id=" + requestID);
        throw BrisolaHostError::capabilityTimeout(requestID);
    }
    log("Host received Orvanta response for capability request id=" + requestID);
    const nlohmann::json empty;
    // The reply is read as [Base64 bytes, error text]; a missing element or a non-array reply
    // reads as null, so the checks below find no string.
    const auto& bytes = results->is_array() && results->size() > 0 ? (*results)[0] : empty;
    const auto& errorText = results->is_array() && results->size() > 1 ? (*results)[1] : empty;
    // An error text wins even when bytes are present too.
    if (errorText.is_string()) throw BrisolaHostError::invalidPackage(errorText.get<std::string>());
    if (bytes.is_string()) {
        auto decoded = BasicBase64::decode(bytes.get<std::string>());
        if (!decoded) throw BrisolaHostError::invalidPackage("The consent broker returned a malformed response.");
        return std::move(*decoded);
    }
    throw BrisolaHostError::invalidPackage("The consent broker returned an empty response.");
}

ORVOSRequestHandler BrisolaCapabilityForwarder::handlerFor(std::string namespaceName,
                                                           std::set<std::string> declaredCapabilities)
{
    // The lambda holds this, so the forwarder must outlive every handler it returns; the namespace
    // and set are moved in, so a later re-registration does not change a handler already made.
    return [this, namespaceName = std::move(namespaceName), declared = std::move(declaredCapabilities)](
               const std::string& capability, const std::string& operation, const ORVOSBytes& payload) {
        return forward(namespaceName, declared, capability, operation, payload);
    };
}
