#pragma once
// One HTTP exchange with exactly the headers the caller gives: curl's default "Accept" and
// "Expect" are removed and no "Accept-Encoding" is offered. Redirects are never followed; the
// reply body goes to memory or, chosen once the status is known, to a file, under a size cap.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using BasicHTTPHeaders = std::vector<std::pair<std::string, std::string>>;

// Connection settings shared by many transfers; immutable once built.
struct BasicHTTPSession {
    // Connecting, and every stretch without received data, may last this long.
    long idleTimeoutSeconds = 60;
    // PEM certificates trusted in addition to the system's (tests give their own CA here).
    std::optional<std::string> extraCertificateAuthorityPEM;
};

struct BasicHTTPRequest {
    std::string method = "GET";
    std::string url;
    BasicHTTPHeaders headers;
    std::string body;
    // Schemes the transfer may use; anything else fails before connecting.
    std::string protocols = "https";
    std::uint64_t maximumBodyBytes = 64u * 1024u * 1024u;
    // The whole exchange may last this long; no bound when absent.
    std::optional<long> totalTimeoutMilliseconds;
    // Called once the status and headers are in: a descriptor open for writing sends the body
    // there (the caller owns it), -1 keeps it in memory.
    std::function<int(long status, const BasicHTTPHeaders& headers)> chooseBodyFile;
    // Sees every body byte written to the chosen file, in order (for hashing while streaming).
    std::function<void(std::string_view bytes)> observeFileBytes;
};

struct BasicHTTPResponse {
    long status = 0;
    // Names as the server wrote them; a repeated header appears once, its values joined by ", ".
    BasicHTTPHeaders headers;
    std::string body; // empty when the body went to a file
    std::uint64_t bodyBytes = 0; // bytes received in either case

    // The value of a header, names compared ignoring ASCII case.
    std::optional<std::string> header(std::string_view name) const;
};

class BasicHTTPTransferError : public std::runtime_error {
public:
    enum class Kind { transport, timedOut, tooLarge, unsupportedScheme, fileWrite };
    BasicHTTPTransferError(Kind kind_, const std::string& description)
        : std::runtime_error(description), kind(kind_) { }
    Kind kind;
};

namespace BasicHTTPTransfer {

// Performs the request. Throws BasicHTTPTransferError; any status is a response.
BasicHTTPResponse perform(const BasicHTTPSession& session, const BasicHTTPRequest& request);

// The standard reason phrase of a status ("Not Found"), or "Unknown Status".
std::string_view reasonPhrase(long status);

} // namespace BasicHTTPTransfer
