#pragma once
// Sends the capability requests a provider makes during a call to the application's broker over
// the session's link, and waits for the answer (180 seconds unless a test sets another wait).
#include <chrono>
#include <set>
#include <string>

#include "ORVOSCapabilityRuntime.hpp"
#include "Packages/HostLink/BasicHostLink.hpp"

class BrisolaCapabilityForwarder {
public:
    static constexpr std::size_t maximumPayloadBytes = 1048576;
    static constexpr std::string_view brokerSelector =
        "requestCapabilityWithRequestID:namespace:capability:operation:payload:reply:";

    explicit BrisolaCapabilityForwarder(BasicHostLink& link,
                                        std::chrono::milliseconds wait = std::chrono::seconds(180));

    // Checks the request again, sends it under a fresh request id and returns the reply bytes;
    // throws BrisolaHostError (or the library-packages error of an undeclared capability).
    ORVOSBytes forward(const std::string& namespaceName, const std::set<std::string>& declaredCapabilities,
                       const std::string& capability, const std::string& operation, const ORVOSBytes& payload);

    // The OS SDK request handler of one provider call.
    ORVOSRequestHandler handlerFor(std::string namespaceName, std::set<std::string> declaredCapabilities);

private:
    BasicHostLink& link_;
    std::chrono::milliseconds wait_;
};
