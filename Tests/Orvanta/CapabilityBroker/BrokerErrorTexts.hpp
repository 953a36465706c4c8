#pragma once
// The texts a library receives for the broker's common failures, written out as the tests expect
// them (not taken from the code under test).
#include <string>

namespace BrokerErrorTexts {
inline const std::string invalidPayload =
    "[ORVOS:invalid-payload] The capability payload is malformed or exceeds the operation-specific limit.";
inline const std::string networkRejected =
    "[ORVOS:network-rejected] The HTTPS response failed validation or returned a non-success status.";
inline const std::string timeout = "[ORVOS:timeout] The HTTPS request timed out.";
} // namespace BrokerErrorTexts
