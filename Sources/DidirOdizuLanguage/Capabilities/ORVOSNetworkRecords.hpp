/*
 * Plain records that carry network requests and their results; every struct is an aggregate of
 * wire-encodable members. Each struct's wireFields tuple pairs a key string with a member pointer
 * through ORVOSWire::field, and so names the members that take part and the key each is known by.
 * Renaming a member leaves its key unchanged, while changing a key string changes the record's
 * wire form. Each defaulted operator== compares every member, optional ones included, so an absent
 * optional differs from a present empty one.
 */
#pragma once
// Records of the HTTPS and WebSocket capabilities.
#include "Capabilities/ORVOSWire.hpp"

using ORVOSHeaderMap = std::map<std::string, std::string>;

// Carries only a URL, kept as the raw string without parsing or checking.
struct ORVOSCapabilityURLPayload {
    std::string url;
    bool operator==(const ORVOSCapabilityURLPayload&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("url", &ORVOSCapabilityURLPayload::url)};
};

// A POST of raw bytes to a URL; contentType is carried as given and may be empty.
struct ORVOSCapabilityPOSTPayload {
    std::string url;
    ORVOSBytes body;
    std::string contentType;
    bool operator==(const ORVOSCapabilityPOSTPayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("url", &ORVOSCapabilityPOSTPayload::url),
                   ORVOSWire::field("body", &ORVOSCapabilityPOSTPayload::body),
                   ORVOSWire::field("contentType", &ORVOSCapabilityPOSTPayload::contentType)};
};

// A general HTTP request in which the method, header map and optional body are all caller-chosen.
struct ORVOSHTTPRequestPayload {
    std::string url;
    std::string method;
    ORVOSHeaderMap headers;
    std::optional<ORVOSBytes> body;
    // A default-constructed request carries 0 here; nothing in this record gives 0 or a negative
    // value any special meaning.
    double timeoutSeconds = 0;

    // Declaring the converting constructor removes the implicit default one, so it is restored
    // here; a request built this way, or one whose members are assigned directly, keeps the method
    // exactly as stored, without upper-casing.
    ORVOSHTTPRequestPayload() = default;
    // Stores the method upper-cased; everything else unchanged.
    ORVOSHTTPRequestPayload(std::string url, std::string_view method, ORVOSHeaderMap headers,
                            std::optional<ORVOSBytes> body, double timeoutSeconds);

    bool operator==(const ORVOSHTTPRequestPayload&) const = default;
    // The key order follows the member order; each key is the member's own name.
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("url", &ORVOSHTTPRequestPayload::url),
                   ORVOSWire::field("method", &ORVOSHTTPRequestPayload::method),
                   ORVOSWire::field("headers", &ORVOSHTTPRequestPayload::headers),
                   ORVOSWire::field("body", &ORVOSHTTPRequestPayload::body),
                   ORVOSWire::field("timeoutSeconds", &ORVOSHTTPRequestPayload::timeoutSeconds)};
};

// The result of a request, with the status as a signed 64-bit number that defaults to 0.
struct ORVOSHTTPResponse {
    std::string url;
    // Zero is only the default value; the code here does not treat it as success or failure.
    std::int64_t statusCode = 0;
    ORVOSHeaderMap headers;
    ORVOSBytes body;
    bool operator==(const ORVOSHTTPResponse&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("url", &ORVOSHTTPResponse::url),
                                                  ORVOSWire::field("statusCode", &ORVOSHTTPResponse::statusCode),
                                                  ORVOSWire::field("headers", &ORVOSHTTPResponse::headers),
                                                  ORVOSWire::field("body", &ORVOSHTTPResponse::body)};
};

// A request whose result is a transfer rather than an in-memory body; like
// ORVOSHTTPRequestPayload, only the converting constructor upper-cases the method.
struct ORVOSNetworkTransferPayload {
    std::string url;
    std::string method;
    std::string contentType;
    // Left empty when no name is proposed, which differs on equality from a present empty string.
    std::optional<std::string> suggestedName;

    ORVOSNetworkTransferPayload() = default;
    // Stores the method upper-cased; everything else unchanged.
    ORVOSNetworkTransferPayload(std::string url, std::string_view method, std::string contentType,
                                std::optional<std::string> suggestedName);

    bool operator==(const ORVOSNetworkTransferPayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("url", &ORVOSNetworkTransferPayload::url),
                   ORVOSWire::field("method", &ORVOSNetworkTransferPayload::method),
                   ORVOSWire::field("contentType", &ORVOSNetworkTransferPayload::contentType),
                   ORVOSWire::field("suggestedName", &ORVOSNetworkTransferPayload::suggestedName)};
};

// The outcome of a transfer: a message text and a byte count that defaults to 0.
struct ORVOSNetworkOperationResult {
    std::string text;
    std::int64_t bytesTransferred = 0;
    bool operator==(const ORVOSNetworkOperationResult&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("text", &ORVOSNetworkOperationResult::text),
                   ORVOSWire::field("bytesTransferred", &ORVOSNetworkOperationResult::bytesTransferred)};
};

// Opens a WebSocket; protocols may be empty, and duplicates are kept as given.
struct ORVOSWebSocketConnectPayload {
    std::string url;
    std::vector<std::string> protocols;
    double timeoutSeconds = 0;
    bool operator==(const ORVOSWebSocketConnectPayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("url", &ORVOSWebSocketConnectPayload::url),
                   ORVOSWire::field("protocols", &ORVOSWebSocketConnectPayload::protocols),
                   ORVOSWire::field("timeoutSeconds", &ORVOSWebSocketConnectPayload::timeoutSeconds)};
};

// Identifies an open WebSocket by the identifier string that later message and receive payloads
// refer to.
struct ORVOSWebSocketSession {
    std::string identifier;
    std::string url;
    // Returns a reference into this session, valid only while the session object lives and its
    // identifier is not reassigned.
    const std::string& id() const { return identifier; }
    bool operator==(const ORVOSWebSocketSession&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("identifier", &ORVOSWebSocketSession::identifier),
                                                  ORVOSWire::field("url", &ORVOSWebSocketSession::url)};
};

// A message to send on the session named by identifier; text and data are independent optionals,
// and nothing here requires exactly one of them.
struct ORVOSWebSocketMessagePayload {
    std::string identifier;
    std::optional<std::string> text;
    std::optional<ORVOSBytes> data;
    bool operator==(const ORVOSWebSocketMessagePayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSWebSocketMessagePayload::identifier),
                   ORVOSWire::field("text", &ORVOSWebSocketMessagePayload::text),
                   ORVOSWire::field("data", &ORVOSWebSocketMessagePayload::data)};
};

// Asks for the next message on a session; a default-constructed payload carries a timeout of 0.
struct ORVOSWebSocketReceivePayload {
    std::string identifier;
    double timeoutSeconds = 0;
    bool operator==(const ORVOSWebSocketReceivePayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSWebSocketReceivePayload::identifier),
                   ORVOSWire::field("timeoutSeconds", &ORVOSWebSocketReceivePayload::timeoutSeconds)};
};

// One received message; as in the send payload, text and data are separate optionals, and nothing
// here ties them to kind.
struct ORVOSWebSocketMessage {
    std::string kind; // "text" or "binary", returned as sent
    std::optional<std::string> text;
    std::optional<ORVOSBytes> data;
    bool operator==(const ORVOSWebSocketMessage&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("kind", &ORVOSWebSocketMessage::kind),
                                                  ORVOSWire::field("text", &ORVOSWebSocketMessage::text),
                                                  ORVOSWire::field("data", &ORVOSWebSocketMessage::data)};
};
