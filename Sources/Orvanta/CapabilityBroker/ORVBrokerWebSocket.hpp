#pragma once
// The WebSocket connections of native libraries: wss only, no redirects, open only once a ping
// has been answered, messages of at most 64 KiB, every wait bounded, at most 8 connections per
// library and 64 in all. A connection belongs to the namespace that opened it and lasts until
// that library closes it. Blocking; any thread may call.
#include "Capabilities/ORVOSNetworkRecords.hpp"

#include <QUrl>

#include <optional>
#include <string>
#include <vector>

namespace ORVOrvantaOSCapabilityBroker {

// The parsed URL, or nothing unless the text is a wss URL of at most 2,048 bytes with a host and
// without user name or password.
std::optional<QUrl> validWSSURL(const std::string& text);
// 0 to 8 subprotocols, each 1 to 128 bytes of token characters.
bool validWebSocketProtocols(const std::vector<std::string>& protocols);

// The operations "connect", "send", "receive" and "close" of "network.websocket": the encoded
// reply, or throws ORVBrokerError, ORVOSDecodingError or the connection's own error.
ORVOSBytes performWebSocket(const std::string& operation, const ORVOSBytes& payload, const std::string& nameSpace);

} // namespace ORVOrvantaOSCapabilityBroker
