/*
 * Runs one HTTP exchange with libcurl through the lazily loaded function table and collects the
 * result in a BasicHTTPResponse. perform sets up a handle with the caller's headers, method,
 * timeouts, size limit and certificate checks, and points two callbacks at a shared Exchange
 * record. receiveHeader gathers headers, drops those of interim replies, and at the end of the
 * final header block records the status and may choose a file for the body. receiveBody enforces
 * the byte limit and stores or writes the body. Afterwards the record's flags and curl's result
 * are mapped to error kinds.
 */
#include "Foundation/BasicHTTPTransfer.hpp"

#include "Foundation/BasicCurl.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

using Kind = BasicHTTPTransferError::Kind;

// Compares byte by byte, folding only A to Z, so "Content-Type" equals "content-type" while
// non-ASCII bytes must match exactly.
bool equalIgnoringASCIICase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Strips spaces and tabs at the front and, at the back, also the CR and LF that end each header
// line curl passes in.
std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// State shared by perform and both callbacks for one transfer; request and api point outside the
// record and must outlive the transfer.
struct Exchange {
    const BasicHTTPRequest* request = nullptr;
    BasicHTTPResponse response;
    const BasicCurlFunctions* api = nullptr;
    CURL* curl = nullptr;
    // Set once the final reply's header block ends; perform uses it to detect a connection closed
    // before any reply.
    bool headersComplete = false;
    // -1 keeps the body in memory; any other value is a descriptor chosen by the request, and body
    // bytes are written there instead.
    int bodyFile = -1;
    bool tooLarge = false;
    // errno of a failed body write, or EIO for a write that wrote nothing.
    int writeError = 0;
};

// curl calls this once per header line, including each status line and the blank line ending each
// block; returning the full byte count keeps the transfer going.
std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& exchange = *static_cast<Exchange*>(context);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line: an interim (1xx) reply's headers are forgotten.
        exchange.response.headers.clear();
        exchange.headersComplete = false;
        return bytes;
    }
    const std::string_view content = trimmedBlanks(line);
    // A blank line ends a header block; only a status outside 100 to 199 finishes the headers, so
    // a 100 Continue block is skipped and the next status line starts fresh.
    if (content.empty()) {
        long status = 0;
        exchange.api->easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 || status < 100) {
            exchange.response.status = status;
            exchange.headersComplete = true;
            // The body chooser sees the final status and headers before the first body byte
            // arrives.
            if (exchange.request->chooseBodyFile)
                exchange.bodyFile = exchange.request->chooseBodyFile(status, exchange.response.headers);
        }
        return bytes;
    }
    const std::size_t colon = content.find(':');
    // Lines without a colon are skipped.
    if (colon == std::string_view::npos) return bytes;
    const std::string name(trimmedBlanks(content.substr(0, colon)));
    const std::string value(trimmedBlanks(content.substr(colon + 1)));
    // A repeated name is folded into the first entry, joined by ", ": "Vary: a" then "Vary: b"
    // become one "Vary" entry with "a, b", keeping the first spelling of the name.
    for (auto& [existing, joined] : exchange.response.headers) {
        if (equalIgnoringASCIICase(existing, name)) {
            joined += ", " + value;
            return bytes;
        }
    }
    exchange.response.headers.emplace_back(name, value);
    return bytes;
}

// curl calls this for each body chunk; returning less than the chunk size makes curl abort the
// transfer, and perform then reads the reason from the flags.
std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& exchange = *static_cast<Exchange*>(context);
    const std::size_t bytes = size * count;
    // Subtracting from the limit avoids overflow, and bodyBytes stays within the maximum because
    // only chunks that fit are counted; with a 10-byte limit and 8 bytes taken, a 4-byte chunk
    // fails as 4 > 2.
    if (bytes > exchange.request->maximumBodyBytes - exchange.response.bodyBytes) {
        exchange.tooLarge = true;
        return 0;
    }
    exchange.response.bodyBytes += bytes;
    if (exchange.bodyFile < 0) {
        exchange.response.body.append(data, bytes);
        return bytes;
    }
    std::size_t written = 0;
    while (written < bytes) {
        const ssize_t n = ::write(exchange.bodyFile, data + written, bytes - written);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes would loop forever, so it is treated as EIO.
        if (n <= 0) {
            exchange.writeError = n < 0 ? errno : EIO;
            return 0;
        }
        written += static_cast<std::size_t>(n);
    }
    // The observer sees only bytes that reached the file.
    if (exchange.request->observeFileBytes) exchange.request->observeFileBytes(std::string_view(data, bytes));
    return bytes;
}

// Reads the bundle curl reports, or a fixed system path when it reports none; a file that cannot
// be opened gives empty text.
std::string systemCertificates(const BasicCurlFunctions& api)
{
    const curl_version_info_data* info = api.version_info(CURLVERSION_NOW);
    const char* bundle =
        info != nullptr && info->cainfo != nullptr ? info->cainfo : "/etc/ssl/certs/ca-certificates.crt";
    std::ifstream file(bundle, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Turns curl's message into a sentence: trailing newlines, dots and spaces go, a lowercase first
// ASCII letter is capitalised, and one dot is added, so "couldn't connect\n" becomes "Couldn't
// connect.".
std::string sentence(std::string detail)
{
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '.' || detail.back() == ' '))
        detail.pop_back();
    if (!detail.empty() && detail.front() >= 'a' && detail.front() <= 'z')
        detail.front() = static_cast<char>(detail.front() - 'a' + 'A');
    return detail + ".";
}

} // namespace

// Returns the first header whose name matches without regard to ASCII case; receiveHeader has
// already joined repeated names into one entry.
std::optional<std::string> BasicHTTPResponse::header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (equalIgnoringASCIICase(key, name)) return value;
    return std::nullopt;
}

BasicHTTPResponse BasicHTTPTransfer::perform(const BasicHTTPSession& session, const BasicHTTPRequest& request)
{
    const BasicCurlFunctions* api = nullptr;
    // A libcurl that cannot be loaded is reported as a transport failure that carries the loader's
    // message.
    try {
        api = &BasicCurl::functions();
    } catch (const BasicSharedLibraryError& error) {
        throw BasicHTTPTransferError(Kind::transport, error.what());
    }
    CURL* curl = api->easy_init();
    if (curl == nullptr) throw BasicHTTPTransferError(Kind::transport, "The HTTP request could not be started.");
    // Frees the header list and the handle on every exit, including the throws below; the list
    // starts empty and grows as headers are appended.
    struct Cleanup {
        const BasicCurlFunctions& api;
        CURL* curl;
        curl_slist* headers = nullptr;
        ~Cleanup()
        {
            api.slist_free_all(headers);
            api.easy_cleanup(curl);
        }
    } cleanup{*api, curl};

    Exchange exchange;
    exchange.request = &request;
    exchange.api = api;
    exchange.curl = curl;
    // On failure curl writes a detailed message here; an empty first byte makes perform fall back
    // to curl_easy_strerror.
    char errorText[CURL_ERROR_SIZE] = {};

    // Only the caller's headers: blank values remove curl's own.
    for (const auto& [name, value] : request.headers)
        cleanup.headers = api->slist_append(cleanup.headers, (name + ": " + value).c_str());
    // curl adds its own Accept header unless told otherwise; a bare "Accept:" removes it when the
    // caller sets none.
    bool namesAccept = false;
    for (const auto& header : request.headers)
        if (equalIgnoringASCIICase(header.first, "Accept")) namesAccept = true;
    if (!namesAccept) cleanup.headers = api->slist_append(cleanup.headers, "Accept:");
    // A bare "Expect:" stops curl from sending "Expect: 100-continue" before larger bodies.
    cleanup.headers = api->slist_append(cleanup.headers, "Expect:");

    api->easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // PATH_AS_IS keeps "." and ".." segments as written; redirects are not followed, so the caller
    // sees 3xx replies itself.
    api->easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    // Only the listed protocols are allowed; any other scheme fails as unsupported.
    api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.protocols.c_str());
    api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // NOSIGNAL keeps curl from using signals for timeouts, which matters off the main thread.
    api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(curl, CURLOPT_HTTPHEADER, cleanup.headers);
    if (request.method == "GET") {
        api->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        api->easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        // Every method except GET and HEAD sends the body, and methods other than POST are named
        // explicitly; POSTFIELDS does not copy, so request.body must stay alive until perform
        // returns.
        if (request.method != "POST") api->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        api->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        api->easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }
    api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, session.idleTimeoutSeconds);
    // A transfer slower than 1 byte per second for idleTimeoutSeconds is aborted as timed out, so
    // a stalled connection ends even without a total timeout.
    api->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, session.idleTimeoutSeconds);
    if (request.totalTimeoutMilliseconds) api->easy_setopt(curl, CURLOPT_TIMEOUT_MS, *request.totalTimeoutMilliseconds);
    // MAXFILESIZE lets curl refuse when the server announces a larger size; receiveBody still
    // enforces the limit for replies without a length.
    api->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maximumBodyBytes));
    api->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The extra authority is added to the system bundle rather than replacing it, and certificates
    // lives until perform returns because CURL_BLOB_NOCOPY makes curl read it in place.
    std::string certificates;
    if (session.extraCertificateAuthorityPEM) {
        certificates = systemCertificates(*api) + "\n" + *session.extraCertificateAuthorityPEM;
        curl_blob blob{certificates.data(), certificates.size(), CURL_BLOB_NOCOPY};
        api->easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    }
    api->easy_setopt(curl, CURLOPT_HEADERFUNCTION, receiveHeader);
    api->easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, receiveBody);
    api->easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    api->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode result = api->easy_perform(curl);
    // tooLarge is checked first because an abort from receiveBody also shows up as a write error
    // in result.
    if (exchange.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        throw BasicHTTPTransferError(Kind::tooLarge, "The reply is larger than the size limit.");
    if (exchange.writeError != 0)
        throw BasicHTTPTransferError(
            Kind::fileWrite,
            sentence(std::string("The reply could not be written: ") + std::strerror(exchange.writeError)));
    if (result == CURLE_UNSUPPORTED_PROTOCOL)
        throw BasicHTTPTransferError(Kind::unsupportedScheme,
                                     sentence(errorText[0] != '\0' ? errorText : api->easy_strerror(result)));
    if (result == CURLE_OPERATION_TIMEDOUT) throw BasicHTTPTransferError(Kind::timedOut, "The request timed out.");
    if (result != CURLE_OK)
        throw BasicHTTPTransferError(Kind::transport,
                                     sentence(errorText[0] != '\0' ? errorText : api->easy_strerror(result)));
    // A transfer that succeeds without ending a final header block is still reported as a failure.
    if (!exchange.headersComplete)
        throw BasicHTTPTransferError(Kind::transport, "The server closed the connection before replying.");
    return std::move(exchange.response);
}

// Reason phrases for the status codes listed; any other code gives "Unknown Status".
std::string_view BasicHTTPTransfer::reasonPhrase(long status)
{
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Content";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 511: return "Network Authentication Required";
    default: return "Unknown Status";
    }
}
