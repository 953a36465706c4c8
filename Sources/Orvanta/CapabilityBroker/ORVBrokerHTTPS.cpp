/*
 * Carries out the network.https capability. performHTTPS picks get, post or request by name; each
 * decodes its payload with ORVOSWire, checks the URL and limits, and hands one BasicHTTPRequest to
 * exchange(). exchange() allows only https and sets the time-outs and any extra certificate
 * authority, read from the mutex-guarded trustedInAddition. It turns size, time and scheme
 * failures into ORVBrokerError and refuses redirects. get and post accept only 2xx answers and
 * return the body as repaired UTF-8 text, while request returns the status, a filtered set of
 * response headers and the raw body.
 */
#include "CapabilityBroker/ORVBrokerHTTPS.hpp"

#include "Capabilities/ORVOSFileRecords.hpp"
#include "CapabilityBroker/ORVBrokerError.hpp"
#include "Foundation/BasicHTTPTransfer.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <array>
#include <cmath>
#include <mutex>
#include <string_view>

namespace ORVOrvantaOSCapabilityBroker {
namespace {

constexpr std::size_t maximumURLBytes = 2048;
// 512 KiB bound on the request body of post and request, checked after decoding and before any
// transfer.
constexpr std::size_t maximumRequestBodyBytes = 524288;
// 1 MiB cap handed to the transfer as maximumBodyBytes; exceeding it surfaces as payloadTooLarge
// through exchange().
constexpr std::uint64_t maximumResponseBytes = 1048576;
constexpr std::size_t maximumHeaders = 16;
constexpr std::size_t maximumHeaderNameBytes = 128;
constexpr std::size_t maximumHeaderValueBytes = 4096;
// Sum of name and value bytes over all request headers, so headers that each pass their own limits
// can still be refused together.
constexpr std::size_t maximumHeaderBytes = 16384;
// Response header values longer than this many characters are cut in passedOnHeaders.
constexpr std::size_t maximumPassedHeaderCharacters = 512;
constexpr std::array<std::string_view, 7> requestMethods = {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};
// Compared after ASCII lowercasing, so "Cookie" and "COOKIE" are refused as well.
constexpr std::array<std::string_view, 6> refusedHeaderNames = {"host",   "content-length",    "connection",
                                                                "cookie", "transfer-encoding", "set-cookie"};
// The only response headers request() returns; every other response header is dropped.
constexpr std::array<std::string_view, 7> passedResponseHeaders = {
    "content-type", "content-length", "etag", "last-modified", "cache-control", "expires", "retry-after"};

// Guards trustedInAddition, which setAdditionalCertificateAuthority writes and each exchange
// reads, possibly on different threads.
std::mutex certificateMutex;
// Empty by default, so only the system's certificate authorities are used until a PEM is set.
std::optional<std::string> trustedInAddition;

template <std::size_t N> bool contains(const std::array<std::string_view, N>& list, std::string_view text)
{
    for (std::string_view entry : list)
        if (entry == text) return true;
    return false;
}

// Lowercases only A to Z; other bytes, including UTF-8 sequences, are left as they are.
std::string asciiLowercased(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string urlText(const QUrl& url) { return url.toString(QUrl::FullyEncoded).toStdString(); }

std::string bytesText(const ORVOSBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

ORVOSBytes textBytes(const std::string& text) { return ORVOSBytes(text.begin(), text.end()); }

// A 3xx status counts as a redirect only with a Location header; other 3xx answers return
// normally, and get and post then reject them as non-2xx.
bool isRedirect(const BasicHTTPResponse& response)
{
    const long status = response.status;
    return (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
        response.header("Location").has_value();
}

// One exchange; the transfer's size and time limits become broker errors, a redirect is
// refused, any other transport failure passes through unchanged.
BasicHTTPResponse exchange(BasicHTTPRequest request, long idleTimeoutSeconds, long totalTimeoutMilliseconds)
{
    BasicHTTPSession session;
    session.idleTimeoutSeconds = idleTimeoutSeconds;
    // Read per call, so a certificate set later applies to the next exchange.
    session.extraCertificateAuthorityPEM = additionalCertificateAuthority();
    // Restricts the transfer to https on top of the callers' URL checks; a refused scheme surfaces
    // as unsupportedScheme and becomes networkRejected.
    request.protocols = "https";
    request.totalTimeoutMilliseconds = totalTimeoutMilliseconds;
    BasicHTTPResponse response;
    try {
        response = BasicHTTPTransfer::perform(session, request);
    } catch (const BasicHTTPTransferError& error) {
        switch (error.kind) {
        case BasicHTTPTransferError::Kind::tooLarge: throw ORVBrokerError(ORVBrokerError::Case::payloadTooLarge);
        case BasicHTTPTransferError::Kind::timedOut: throw ORVBrokerError(ORVBrokerError::Case::networkTimeout);
        case BasicHTTPTransferError::Kind::unsupportedScheme:
            throw ORVBrokerError(ORVBrokerError::Case::networkRejected);
        // Every other transfer error is rethrown as the original BasicHTTPTransferError.
        default: throw;
        }
    }
    if (isRedirect(response)) throw ORVBrokerError(ORVBrokerError::Case::redirectRejected);
    return response;
}

// The body of a 2xx answer to a request with our own user agent and a 30-second bound.
ORVOSBytes fetchHTTPS(const QUrl& url, const std::string& method, const std::optional<ORVOSBytes>& body,
                      const std::optional<std::string>& contentType)
{
    BasicHTTPRequest request;
    request.method = method;
    request.url = urlText(url);
    if (body) request.body = bytesText(*body);
    // With no content type the header is sent with an empty value, as request() does when the
    // caller names none.
    request.headers.emplace_back("Content-Type", contentType.value_or(std::string()));
    request.headers.emplace_back("User-Agent", "Orvanta-OSSDK/1.0.0");
    request.maximumBodyBytes = maximumResponseBytes;
    // Idle bound of 30 seconds and a total of 32,000 ms, so the whole exchange may run 2 seconds
    // beyond the idle bound.
    const BasicHTTPResponse response = exchange(request, 30, 32000);
    if (response.status < 200 || response.status > 299) throw ORVBrokerError(ORVBrokerError::Case::networkRejected);
    return textBytes(response.body);
}

ORVOSBytes textReply(const ORVOSBytes& body)
{
    return ORVOSWire::encode(
        ORVOSCapabilityTextPayload{BasicUnicode::replacingInvalidUTF8(bytesText(body)), std::nullopt});
}

ORVOSBytes get(const ORVOSBytes& payload)
{
    const auto decoded = ORVOSWire::decode<ORVOSCapabilityURLPayload>(payload);
    const auto url = validHTTPSURL(decoded.url);
    // A bad URL is reported as invalidURL here, while post reports the same fault as
    // invalidPayload.
    if (!url) throw ORVBrokerError(ORVBrokerError::Case::invalidURL);
    return textReply(fetchHTTPS(*url, "GET", std::nullopt, std::nullopt));
}

ORVOSBytes post(const ORVOSBytes& payload)
{
    const auto decoded = ORVOSWire::decode<ORVOSCapabilityPOSTPayload>(payload);
    const auto url = validHTTPSURL(decoded.url);
    // post requires a content type: an empty one fails isValidContentType.
    if (!url || decoded.body.size() > maximumRequestBodyBytes || !isValidContentType(decoded.contentType))
        throw ORVBrokerError(ORVBrokerError::Case::invalidPayload);
    return textReply(fetchHTTPS(*url, "POST", decoded.body, decoded.contentType));
}

ORVOSHeaderMap passedOnHeaders(const BasicHTTPHeaders& headers)
{
    ORVOSHeaderMap passed;
    for (const auto& [name, value] : headers) {
        // Names are matched and stored lowercased; when a header repeats, the later value
        // overwrites the earlier one in the map.
        std::string lowered = asciiLowercased(name);
        if (!contains(passedResponseHeaders, lowered)) continue;
        const auto boundaries = BasicUnicode::characterBoundaries(value);
        std::string kept = value;
        // A value is cut only when boundaries holds more than 513 offsets, and the cut falls at
        // boundaries[512], so a multi-byte character is never split.
        if (boundaries.size() > maximumPassedHeaderCharacters + 1)
            kept = value.substr(0, boundaries[maximumPassedHeaderCharacters]);
        passed[lowered] = kept;
    }
    return passed;
}

ORVOSBytes request(const ORVOSBytes& payload)
{
    // decodeHTTPRequest also refuses an invalid URL, so the result of validHTTPSURL dereferenced
    // below is never empty.
    const ORVOSHTTPRequestPayload decoded = decodeHTTPRequest(payload);
    const QUrl url = *validHTTPSURL(decoded.url);
    BasicHTTPRequest request;
    request.method = decoded.method;
    request.url = urlText(url);
    if (decoded.body) request.body = bytesText(*decoded.body);
    bool namesContentType = false;
    for (const auto& [name, value] : decoded.headers) {
        // Caller headers keep their order and spelling.
        request.headers.emplace_back(name, value);
        if (asciiLowercased(name) == "content-type") namesContentType = true;
    }
    // A blank value keeps the transfer from adding a content type of its own.
    if (!namesContentType) request.headers.emplace_back("Content-Type", "");
    request.maximumBodyBytes = maximumResponseBytes;
    const double timeout = decoded.timeoutSeconds;
    // Example: timeoutSeconds 2.5 gives an idle bound of ceil(2.5) = 3 seconds and a total of
    // lround(5.5 * 1000) = 5,500 ms, 3 seconds beyond the requested time.
    const BasicHTTPResponse response =
        exchange(request, static_cast<long>(std::ceil(timeout)), std::lround((timeout + 3) * 1000));
    // Unlike get and post, any status from 100 to 599 is returned to the caller, 4xx and 5xx
    // included.
    if (response.status < 100 || response.status > 599) throw ORVBrokerError(ORVBrokerError::Case::networkRejected);
    return ORVOSWire::encode(
        ORVOSHTTPResponse{request.url, response.status, passedOnHeaders(response.headers), textBytes(response.body)});
}

} // namespace

std::optional<QUrl> validHTTPSURL(const std::string& text)
{
    // The size is checked before parsing, so an oversized string never reaches QUrl.
    if (text.size() > maximumURLBytes) return std::nullopt;
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https")) return std::nullopt;
    if (url.host().isEmpty()) return std::nullopt;
    // Credentials in the URL are refused rather than stripped.
    if (!url.userName().isEmpty() || !url.password().isEmpty()) return std::nullopt;
    return url;
}

ORVOSHTTPRequestPayload decodeHTTPRequest(const ORVOSBytes& payload)
{
    const auto decoded = ORVOSWire::decode<ORVOSHTTPRequestPayload>(payload);
    // Every rule below throws the same invalidPayload, so the error does not say which limit was
    // broken.
    const auto refuse = [] { return ORVBrokerError(ORVBrokerError::Case::invalidPayload); };
    // Method names are matched exactly, so a lowercase "get" is refused.
    if (!contains(requestMethods, decoded.method)) throw refuse();
    // NaN and infinity fail isfinite; the bounds 1 and 30 are inclusive.
    if (!std::isfinite(decoded.timeoutSeconds) || decoded.timeoutSeconds < 1 || decoded.timeoutSeconds > 30)
        throw refuse();
    if (decoded.body && decoded.body->size() > maximumRequestBodyBytes) throw refuse();
    if (decoded.headers.size() > maximumHeaders) throw refuse();
    std::size_t total = 0;
    for (const auto& [name, value] : decoded.headers) {
        if (name.empty() || name.size() > maximumHeaderNameBytes) throw refuse();
        for (unsigned char c : name)
            if (!isTokenCharacter(c)) throw refuse();
        if (contains(refusedHeaderNames, asciiLowercased(name))) throw refuse();
        if (value.size() > maximumHeaderValueBytes) throw refuse();
        // A CR or LF in a value could start a new header line, so either one refuses the request.
        if (value.find_first_of("\r\n") != std::string::npos) throw refuse();
        total += name.size() + value.size();
    }
    // Example: 16 headers, each with a 128-byte name and a 4,096-byte value, total 67,584 bytes
    // and are refused here, although each passes its own checks.
    if (total > maximumHeaderBytes) throw refuse();
    // The URL is checked only after all header rules.
    if (!validHTTPSURL(decoded.url)) throw refuse();
    return decoded;
}

bool isValidContentType(const std::string& text)
{
    // Length 1 to 128 and a slash are required; the loop then allows only printable ASCII, so a
    // space passes but a tab does not.
    if (text.empty() || text.size() > 128 || text.find('/') == std::string::npos) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

ORVOSBytes performHTTPS(const std::string& operation, const ORVOSBytes& payload, const std::string&)
{
    if (operation == "get") return get(payload);
    if (operation == "post") return post(payload);
    if (operation == "request") return request(payload);
    throw ORVBrokerError::unsupported("network.https", operation);
}

bool isTokenCharacter(unsigned char c)
{
    // These fifteen symbols, together with letters and digits, form the token characters; the
    // space, the double quote and separators such as "(", ":" or "/" are not among them.
    static constexpr std::string_view symbols = "!#$%&'*+-.^_`|~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        symbols.find(static_cast<char>(c)) != std::string_view::npos;
}

void setAdditionalCertificateAuthority(std::optional<std::string> pem)
{
    std::lock_guard lock(certificateMutex);
    // Passing nullopt removes the extra authority; later exchanges then trust only the system's.
    trustedInAddition = std::move(pem);
}

std::optional<std::string> additionalCertificateAuthority()
{
    std::lock_guard lock(certificateMutex);
    // Returns a copy taken under the lock, so a later set does not change a value already read.
    return trustedInAddition;
}

} // namespace ORVOrvantaOSCapabilityBroker
