/*
 * Implements the HTTPS and WebSocket calls and two URL helpers. Every network call encodes a
 * payload record and sends it to one of two capability names, "network.https" or
 * "network.websocket", with an operation string, then decodes the reply record. requestAsync is
 * the only call that does not block: it encodes first, then returns a deferred future that decodes
 * the reply. validatedHTTPSURL and queryString are pure text functions that send nothing.
 */
#include "ORVOSNetwork.hpp"

#include <algorithm>

#include "Capabilities/ORVOSURIGrammar.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "ORVOSCapabilityRuntime.hpp"
#include "ORVOSFacadeCall.hpp"

namespace {

// The capability names that every HTTPS call and every WebSocket call is sent to.
constexpr std::string_view https = "network.https";
constexpr std::string_view websocket = "network.websocket";

// Reports whether a byte is in RFC 3986's unreserved set: ASCII letters, digits, '-', '.', '_' and
// '~'.
bool isUnreserved(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. For example, "a b"
// becomes "a%20b", and "é" (bytes C3 A9) becomes "%C3%A9". Hex digits are always uppercase.
std::string percentEncoded(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The reserve is only a lower bound, because each escaped byte takes three characters.
    out.reserve(text.size());
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (isUnreserved(byte)) {
            out += character;
        } else {
            out += '%';
            // The high four bits come first and the low four bits second, so byte 0x2F gives
            // "%2F".
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

} // namespace

std::optional<std::string> ORVOSNetworkUtilities::validatedHTTPSURL(std::string_view text)
{
    // The length check runs before parsing, so text longer than 2,048 bytes is never parsed.
    if (text.size() > maximumURLBytes) return std::nullopt;
    const auto parts = ORVOSURIGrammar::parse(text);
    if (!parts || !parts->scheme) return std::nullopt;
    std::string scheme(*parts->scheme);
    // The scheme is compared in lowercase, so "HTTPS" and "Https" both pass.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "https") return std::nullopt;
    if (!parts->host || parts->host->empty()) return std::nullopt;
    if (parts->userInfo) return std::nullopt;
    // The original text is returned unchanged, including the scheme's case; only the check is done
    // on the lowered copy.
    return std::string(text);
}

std::string ORVOSNetworkUtilities::queryString(const std::map<std::string, std::string>& parameters)
{
    // Each entry pairs the NFC form of a key, used for sorting, with a pointer back into the map.
    // The pointers stay valid because the map outlives this function.
    std::vector<std::pair<std::string, const std::pair<const std::string, std::string>*>> ordered;
    ordered.reserve(parameters.size());
    for (const auto& entry : parameters) ordered.emplace_back(BasicUnicode::nfc(entry.first), &entry);
    // Two distinct map keys can share one NFC form. The stable sort keeps their map order, so the
    // output stays deterministic.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    std::string query;
    for (const auto& [sortKey, entry] : ordered) {
        if (!query.empty()) query += '&';
        // The key is encoded in its original form, not its NFC form, so the NFC form only affects
        // ordering.
        query += percentEncoded(entry->first);
        query += '=';
        query += percentEncoded(entry->second);
    }
    return query;
}

ORVOSCapabilityTextPayload ORVOSHTTPS::get(const std::string& url)
{
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityTextPayload>(https, "get", ORVOSCapabilityURLPayload{url});
}

ORVOSCapabilityTextPayload ORVOSHTTPS::post(const std::string& url, const ORVOSBytes& body,
                                            const std::string& contentType)
{
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityTextPayload>(https, "post",
                                                                   ORVOSCapabilityPOSTPayload{url, body, contentType});
}

ORVOSHTTPResponse ORVOSHTTPS::request(const ORVOSHTTPRequestPayload& payload)
{
    return ORVOSFacadeCall::sendRecord<ORVOSHTTPResponse>(https, "request", payload);
}

std::future<ORVOSHTTPResponse> ORVOSHTTPS::requestAsync(const ORVOSHTTPRequestPayload& payload)
{
    // Encoding runs up front, and any exception it throws is put into the returned future, so this
    // call does not throw for a bad payload.
    ORVOSBytes bytes;
    try {
        bytes = ORVOSWire::encode(payload);
    } catch (...) {
        std::promise<ORVOSHTTPResponse> failed;
        failed.set_exception(std::current_exception());
        return failed.get_future();
    }
    auto reply = ORVOSCapabilityRuntime::requestAsync(https, "request", std::move(bytes));
    // With std::launch::deferred, decoding runs on whichever thread first calls get() or wait() on
    // the future. A decode error is rethrown from that call.
    return std::async(std::launch::deferred, [reply = std::move(reply)]() mutable {
        return ORVOSWire::decode<ORVOSHTTPResponse>(reply.get());
    });
}

ORVOSNetworkOperationResult ORVOSHTTPS::download(const std::string& url,
                                                 const std::optional<std::string>& suggestedName)
{
    // A download always uses GET and asks for octet-stream content. Only the URL and the suggested
    // name vary.
    return ORVOSFacadeCall::sendRecord<ORVOSNetworkOperationResult>(
        https, "download", ORVOSNetworkTransferPayload(url, "GET", "application/octet-stream", suggestedName));
}

ORVOSNetworkOperationResult ORVOSHTTPS::upload(const std::string& url, std::string_view method,
                                               const std::string& contentType)
{
    return ORVOSFacadeCall::sendRecord<ORVOSNetworkOperationResult>(
        https, "upload", ORVOSNetworkTransferPayload(url, method, contentType, std::nullopt));
}

ORVOSWebSocketSession ORVOSWebSockets::connect(const std::string& url, const std::vector<std::string>& protocols,
                                               double timeoutSeconds)
{
    return ORVOSFacadeCall::sendRecord<ORVOSWebSocketSession>(
        websocket, "connect", ORVOSWebSocketConnectPayload{url, protocols, timeoutSeconds});
}

ORVOSNetworkOperationResult ORVOSWebSockets::sendText(const std::string& text, const ORVOSWebSocketSession& session)
{
    // Text and binary sends share the "send" operation. Exactly one of the two message fields is
    // filled: here the text, in sendData the bytes.
    return ORVOSFacadeCall::sendRecord<ORVOSNetworkOperationResult>(
        websocket, "send", ORVOSWebSocketMessagePayload{session.identifier, text, std::nullopt});
}

ORVOSNetworkOperationResult ORVOSWebSockets::sendData(const ORVOSBytes& data, const ORVOSWebSocketSession& session)
{
    return ORVOSFacadeCall::sendRecord<ORVOSNetworkOperationResult>(
        websocket, "send", ORVOSWebSocketMessagePayload{session.identifier, std::nullopt, data});
}

ORVOSWebSocketMessage ORVOSWebSockets::receive(const ORVOSWebSocketSession& session, double timeoutSeconds)
{
    return ORVOSFacadeCall::sendRecord<ORVOSWebSocketMessage>(
        websocket, "receive", ORVOSWebSocketReceivePayload{session.identifier, timeoutSeconds});
}

ORVOSNetworkOperationResult ORVOSWebSockets::close(const ORVOSWebSocketSession& session)
{
    // close reuses the receive payload with a timeout of zero, so only the session identifier
    // matters.
    return ORVOSFacadeCall::sendRecord<ORVOSNetworkOperationResult>(
        websocket, "close", ORVOSWebSocketReceivePayload{session.identifier, 0});
}
