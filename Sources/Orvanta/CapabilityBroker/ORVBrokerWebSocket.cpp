/*
 * Carries out the network.websocket capability. performWebSocket picks connect, send, receive or
 * close by name; each decodes its payload with ORVOSWire, checks it, and passes the work to the
 * shared ORVWebSocketSessionStore together with the caller's namespace. connect returns the
 * store's session identifier and the encoded URL, and later calls name that identifier. Message
 * bytes are capped at 64 KiB both when sent and when received. URLs follow the same rules as
 * validHTTPSURL but with the wss scheme.
 */
#include "CapabilityBroker/ORVBrokerWebSocket.hpp"

#include "CapabilityBroker/ORVBrokerError.hpp"
#include "CapabilityBroker/ORVBrokerHTTPS.hpp"
#include "CapabilityBroker/ORVWebSocketSessionStore.hpp"

#include <cmath>

namespace ORVOrvantaOSCapabilityBroker {
namespace {

// The same 2,048-byte URL limit as the HTTPS broker, kept here as a separate constant.
constexpr std::size_t maximumURLBytes = 2048;
constexpr std::size_t maximumProtocols = 8;
constexpr std::size_t maximumProtocolBytes = 128;
// Applied to message bytes in both directions; a text message counts its UTF-8 bytes, not its
// characters.
constexpr std::size_t maximumMessageBytes = 65536;

// The range is inclusive; NaN and infinity are refused.
bool within(double seconds, double least, double most)
{
    return std::isfinite(seconds) && seconds >= least && seconds <= most;
}

ORVBrokerError invalidPayload() { return ORVBrokerError(ORVBrokerError::Case::invalidPayload); }

ORVOSBytes operationResult(const std::string& text, std::size_t bytes)
{
    return ORVOSWire::encode(ORVOSNetworkOperationResult{text, static_cast<std::int64_t>(bytes)});
}

ORVOSBytes connect(const ORVOSBytes& payload, const std::string& nameSpace)
{
    const auto decoded = ORVOSWire::decode<ORVOSWebSocketConnectPayload>(payload);
    const auto url = validWSSURL(decoded.url);
    // connect allows 1 to 15 seconds, a narrower range than the 1 to 30 of receive.
    if (!url || !validWebSocketProtocols(decoded.protocols) || !within(decoded.timeoutSeconds, 1, 15))
        throw invalidPayload();
    const std::string identifier =
        ORVWebSocketSessionStore::shared().connect(*url, decoded.protocols, nameSpace, decoded.timeoutSeconds);
    return ORVOSWire::encode(ORVOSWebSocketSession{identifier, url->toString(QUrl::FullyEncoded).toStdString()});
}

ORVOSBytes send(const ORVOSBytes& payload, const std::string& nameSpace)
{
    const auto decoded = ORVOSWire::decode<ORVOSWebSocketMessagePayload>(payload);
    // Exactly one of text and data must be set; both or neither are refused.
    if (decoded.text.has_value() == decoded.data.has_value()) throw invalidPayload();
    ORVWebSocketMessage message;
    message.binary = decoded.data.has_value();
    // Binary data is copied byte for byte; text is taken as the bytes of its std::string.
    message.bytes = message.binary
        ? QByteArray(reinterpret_cast<const char*>(decoded.data->data()), static_cast<qsizetype>(decoded.data->size()))
        : QByteArray::fromStdString(*decoded.text);
    const std::size_t size = static_cast<std::size_t>(message.bytes.size());
    // Checked after the message is built, so 65,537 bytes fail with payloadTooLarge before the
    // store is called.
    if (size > maximumMessageBytes) throw ORVBrokerError(ORVBrokerError::Case::payloadTooLarge);
    ORVWebSocketSessionStore::shared().send(nameSpace, decoded.identifier, message);
    // The reply reports the byte count just measured.
    return operationResult("WebSocket message sent.", size);
}

ORVOSBytes receive(const ORVOSBytes& payload, const std::string& nameSpace)
{
    const auto decoded = ORVOSWire::decode<ORVOSWebSocketReceivePayload>(payload);
    if (!within(decoded.timeoutSeconds, 1, 30)) throw invalidPayload();
    const ORVWebSocketMessage message =
        ORVWebSocketSessionStore::shared().receive(nameSpace, decoded.identifier, decoded.timeoutSeconds);
    // A received message over the limit is refused rather than truncated.
    if (static_cast<std::size_t>(message.bytes.size()) > maximumMessageBytes)
        throw ORVBrokerError(ORVBrokerError::Case::payloadTooLarge);
    ORVOSWebSocketMessage reply;
    if (message.binary) {
        reply.kind = "binary";
        reply.data = ORVOSBytes(message.bytes.begin(), message.bytes.end());
    } else {
        reply.kind = "text";
        // Text frames are returned as their raw bytes, without a UTF-8 check here.
        reply.text = message.bytes.toStdString();
    }
    return ORVOSWire::encode(reply);
}

ORVOSBytes close(const ORVOSBytes& payload, const std::string& nameSpace)
{
    // close decodes the receive payload type and reads only its identifier, so timeoutSeconds is
    // not checked.
    const auto decoded = ORVOSWire::decode<ORVOSWebSocketReceivePayload>(payload);
    ORVWebSocketSessionStore::shared().close(nameSpace, decoded.identifier);
    return operationResult("WebSocket connection closed.", 0);
}

} // namespace

std::optional<QUrl> validWSSURL(const std::string& text)
{
    // Apart from the wss scheme, these are the checks of validHTTPSURL: size first, a strict
    // parse, a case-insensitive scheme, a host and no credentials.
    if (text.size() > maximumURLBytes) return std::nullopt;
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("wss")) return std::nullopt;
    if (url.host().isEmpty()) return std::nullopt;
    if (!url.userName().isEmpty() || !url.password().isEmpty()) return std::nullopt;
    return url;
}

bool validWebSocketProtocols(const std::vector<std::string>& protocols)
{
    // An empty list passes; otherwise at most 8 names, each of 1 to 128 token characters.
    if (protocols.size() > maximumProtocols) return false;
    for (const std::string& protocol : protocols) {
        if (protocol.empty() || protocol.size() > maximumProtocolBytes) return false;
        for (unsigned char c : protocol)
            if (!isTokenCharacter(c)) return false;
    }
    return true;
}

ORVOSBytes performWebSocket(const std::string& operation, const ORVOSBytes& payload, const std::string& nameSpace)
{
    if (operation == "connect") return connect(payload, nameSpace);
    if (operation == "send") return send(payload, nameSpace);
    if (operation == "receive") return receive(payload, nameSpace);
    if (operation == "close") return close(payload, nameSpace);
    throw ORVBrokerError::unsupported("network.websocket", operation);
}

} // namespace ORVOrvantaOSCapabilityBroker
