#pragma once
// The three steps every facade function takes: encode, one request, decode.
#include "Capabilities/ORVOSWire.hpp"
#include "ORVOSCapabilityRuntime.hpp"

namespace ORVOSFacadeCall {

template <class Reply>
Reply send(std::string_view capability, std::string_view operation, const ORVOSBytes& payload = {})
{
    return ORVOSWire::decode<Reply>(ORVOSCapabilityRuntime::request(capability, operation, payload));
}

template <class Reply, class Payload>
Reply sendRecord(std::string_view capability, std::string_view operation, const Payload& payload)
{
    const ORVOSBytes bytes = ORVOSWire::encode(payload); // fails before anything is sent
    return send<Reply>(capability, operation, bytes);
}

} // namespace ORVOSFacadeCall
