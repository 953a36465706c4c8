#pragma once
// The HTTPS requests of native libraries: one request to exactly the URL of the payload, https
// only, no redirects, cookies, cache or stored credentials, a byte cap on every response and a
// bounded wait. Blocking; any thread may call.
#include "Capabilities/ORVOSNetworkRecords.hpp"

#include <QUrl>

#include <optional>
#include <string>

namespace ORVOrvantaOSCapabilityBroker {

// The parsed URL, or nothing unless the text is an https URL of at most 2,048 bytes with a host
// and without user name or password.
std::optional<QUrl> validHTTPSURL(const std::string& text);
// The payload of "request" with its method, time-out, body and headers checked; decoding errors
// pass through, a broken rule throws invalidPayload.
ORVOSHTTPRequestPayload decodeHTTPRequest(const ORVOSBytes& payload);
// 1 to 128 bytes of printable ASCII holding "/".
bool isValidContentType(const std::string& text);

// The operations "get", "post" and "request" of "network.https": the encoded reply, or throws
// ORVBrokerError, ORVOSDecodingError or the transfer's own error.
ORVOSBytes performHTTPS(const std::string& operation, const ORVOSBytes& payload, const std::string& nameSpace);

// A token character of HTTP: an ASCII letter or digit or one of "!#$%&'*+-.^_`|~".
bool isTokenCharacter(unsigned char c);

// Certificates trusted besides the system's, for servers that tests start; none by default.
void setAdditionalCertificateAuthority(std::optional<std::string> pem);
std::optional<std::string> additionalCertificateAuthority();

} // namespace ORVOrvantaOSCapabilityBroker
