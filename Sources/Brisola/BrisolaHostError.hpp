/*
 * Error type of the host, with factories for its fixed failure texts. The capability timeout text
 * is passed through BasicPlatformWording::adapted and names the log subsystem and category
 * declared beside it. The other factories build their text directly.
 */
#pragma once
// The host's own error; its description is the text the host replies with.
#include <stdexcept>
#include <string>

#include "Foundation/BasicPlatformWording.hpp"

// The inherited constructors let any plain string become an error as well.
class BrisolaHostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // The unified-log subsystem and category of capability forwarding.
    static constexpr const char* logSubsystem = "io.orvanta.orvanta";
    static constexpr const char* logCategory = "OSSDKConsent";

    // The caller's text is used unchanged as the reply text.
    static BrisolaHostError invalidPackage(const std::string& text) { return BrisolaHostError(text); }
    static BrisolaHostError capabilityTimeout(const std::string& requestID)
    {
        return BrisolaHostError(BasicPlatformWording::adapted(
            "The Orvanta consent broker did not reply within 180 seconds (request id: " + requestID +
            "). Check the macOS Console logs for subsystem " + logSubsystem + ", category " + logCategory + "."));
    }
    static BrisolaHostError integrityFailure()
    {
        return BrisolaHostError("The native library artifact failed SHA-256 verification.");
    }
    static BrisolaHostError payloadTooLarge()
    {
        return BrisolaHostError("The native library IPC payload exceeded the configured size limit.");
    }
};
