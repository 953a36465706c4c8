#pragma once
// HTTPS and WebSocket requests carried out by the application, and two pure URL helpers.
#include <future>
#include <map>
#include <optional>
#include <string>

#include "Capabilities/ORVOSFileRecords.hpp"
#include "Capabilities/ORVOSNetworkRecords.hpp"
#include "ORVOSExport.hpp"

struct ORVOS_API ORVOSNetworkUtilities {
    ORVOSNetworkUtilities() = delete;
    static constexpr std::size_t maximumURLBytes = 2048;
    // The URL's text when it is an RFC 3986 URI of at most 2,048 bytes with scheme https (any
    // case), a non-empty host and no user information (an empty one counts); else none.
    static std::optional<std::string> validatedHTTPSURL(std::string_view text);
    // Keys in code-point order after NFC, each key and value percent-encoded outside RFC 3986's
    // unreserved characters, pairs joined with "&".
    static std::string queryString(const std::map<std::string, std::string>& parameters);
};

// URLs are passed as their absolute text.
struct ORVOS_API ORVOSHTTPS {
    ORVOSHTTPS() = delete;
    static ORVOSCapabilityTextPayload get(const std::string& url);
    static ORVOSCapabilityTextPayload post(const std::string& url, const ORVOSBytes& body,
                                           const std::string& contentType);
    static ORVOSHTTPResponse request(const ORVOSHTTPRequestPayload& payload);
    static std::future<ORVOSHTTPResponse> requestAsync(const ORVOSHTTPRequestPayload& payload);
    static ORVOSNetworkOperationResult download(const std::string& url,
                                                const std::optional<std::string>& suggestedName);
    static ORVOSNetworkOperationResult upload(const std::string& url, std::string_view method,
                                              const std::string& contentType);
};

struct ORVOS_API ORVOSWebSockets {
    ORVOSWebSockets() = delete;
    static ORVOSWebSocketSession connect(const std::string& url, const std::vector<std::string>& protocols,
                                         double timeoutSeconds);
    static ORVOSNetworkOperationResult sendText(const std::string& text, const ORVOSWebSocketSession& session);
    static ORVOSNetworkOperationResult sendData(const ORVOSBytes& data, const ORVOSWebSocketSession& session);
    static ORVOSWebSocketMessage receive(const ORVOSWebSocketSession& session, double timeoutSeconds);
    static ORVOSNetworkOperationResult close(const ORVOSWebSocketSession& session);
};
