/*
 * Talks to the package registry over HTTP: builds escaped endpoint URLs under a base address,
 * sends every request through send(), which fixes the permitted protocols and body limit, and
 * turns failures into registry errors. Non-2xx responses go through validate(), which prefers the
 * server's JSON error envelope. Downloads are checked against the X-ORV-SHA256 header, either from
 * the body in memory or from a hash fed while the body is streamed into a spool file that is
 * deleted unless every check passes. Publishing sends a hand-built multipart body with a bearer
 * token.
 */
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"

#include "Foundation/BasicCurl.hpp"
#include "Foundation/BasicPercentEncoding.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Packages/BasicJSONCodingError.hpp"
#include "Registry/ORVRegistryClient/ORVRegistrySHA256.hpp"
#include "Registry/ORVRegistryText.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#ifndef ORV_REGISTRY_PRODUCTION_BASE_URL
// The build may define a different production address.
#define ORV_REGISTRY_PRODUCTION_BASE_URL "https://registry.orvanta.io"
#endif

namespace {

constexpr std::string_view archiveTooLargeText = "The registry archive exceeds the 50 MB download limit.";
constexpr std::string_view answerTooLargeText = "The Registry response exceeds the 16 MB limit for answers.";
// 16 × 1024 × 1024 = 16777216 bytes.
constexpr std::uint64_t maximumAnswerBytes = 16u * 1024u * 1024u;

std::string pathSegment(std::string_view segment)
{
    // "." and ".." would be removed by URL normalisation; as %2E they stay one segment.
    if (segment == ".") return "%2E";
    if (segment == "..") return "%2E%2E";
    // Every other segment goes through percent encoding, so the path shape comes from the endpoint
    // list, not from segment contents.
    return BasicPercentEncoding::encoded(segment);
}

// "https", or "http,https" when the origin is plain http on the loopback interface.
std::string permittedProtocols(const std::string& baseURL)
{
    const BasicCurlFunctions* curl = nullptr;
    try {
        curl = &BasicCurl::functions();
    } catch (const BasicSharedLibraryError& error) {
        // Failing to load the shared curl library is reported as a network error.
        throw ORVRegistryError::network(error.what());
    }
    CURLU* url = curl->url();
    std::string scheme, host;
    // CURLU_NON_SUPPORT_SCHEME lets any scheme parse, so this function rather than the curl build
    // decides what is refused.
    if (url != nullptr && curl->url_set(url, CURLUPART_URL, baseURL.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* part = nullptr;
        if (curl->url_get(url, CURLUPART_SCHEME, &part, 0) == CURLUE_OK)
            scheme = ORVRegistryText::asciiLowercased(part);
        curl->free(part);
        part = nullptr;
        if (curl->url_get(url, CURLUPART_HOST, &part, 0) == CURLUE_OK) host = ORVRegistryText::asciiLowercased(part);
        curl->free(part);
    }
    curl->url_cleanup(url);
    if (scheme == "https") return "https";
    // curl returns an IPv6 host in brackets, hence "[::1]".
    const bool loopback = host == "127.0.0.1" || host == "[::1]" || host == "localhost";
    if (scheme == "http" && loopback) return "http,https";
    return {};
}

const nlohmann::json* stringMember(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? &*found : nullptr;
}

// A random, dot-prefixed name, so concurrent downloads into one folder do not collide.
std::string spoolName() { return ".download-" + BasicUUID::randomText() + ".part"; }

} // namespace

ORVRegistryClient::ORVRegistryClient(std::string baseURL, std::shared_ptr<const BasicHTTPSession> session)
    : baseURL_(std::move(baseURL)), session_(std::move(session))
{
    while (!baseURL_.empty() && baseURL_.back() == '/') baseURL_.pop_back();
    // A null session falls back to one session shared by every such client.
    if (!session_) session_ = sharedSession();
}

const std::string& ORVRegistryClient::productionBaseURL()
{
    static const std::string url = ORV_REGISTRY_PRODUCTION_BASE_URL;
    return url;
}

std::shared_ptr<const BasicHTTPSession> ORVRegistryClient::sharedSession()
{
    static const auto session = std::make_shared<const BasicHTTPSession>();
    return session;
}

// E.g. endpoint({"api", "v1", "packages", ".."}) gives <base>/api/v1/packages/%2E%2E.
std::string ORVRegistryClient::endpoint(std::initializer_list<std::string_view> segments) const
{
    std::string url = baseURL_;
    for (std::string_view segment : segments) {
        url += '/';
        url += pathSegment(segment);
    }
    return url;
}

BasicHTTPResponse ORVRegistryClient::send(BasicHTTPRequest request, bool isDownload) const
{
    // Worked out per request, so that building a client does not load the network library.
    request.protocols = permittedProtocols(baseURL_);
    // Checked before any transfer, so a non-https, non-loopback base address never sends anything.
    if (request.protocols.empty()) throw ORVRegistryError::network("The Registry address must be an https address.");
    request.maximumBodyBytes = isDownload ? maximumDownloadBytes : maximumAnswerBytes;
    try {
        return BasicHTTPTransfer::perform(*session_, request);
    } catch (const BasicHTTPTransferError& error) {
        // Only the size limit gets a message of its own, naming the download or answer limit that
        // applied.
        if (error.kind == BasicHTTPTransferError::Kind::tooLarge)
            throw ORVRegistryError::invalidPayload(std::string(isDownload ? archiveTooLargeText : answerTooLargeText));
        throw ORVRegistryError::network(error.what());
    }
}

void ORVRegistryClient::validate(const BasicHTTPResponse& response)
{
    const long status = response.status;
    // Any 2xx status passes with no body inspection.
    if (status >= 200 && status <= 299) return;
    std::optional<std::pair<std::string, std::string>> envelope;
    try {
        const nlohmann::json document = BasicJSONCoding::parse(response.body);
        if (document.is_object()) {
            const auto error = document.find("error");
            if (error != document.end() && error->is_object()) {
                const auto* code = stringMember(*error, "code");
                const auto* message = stringMember(*error, "message");
                // The envelope counts only when error is an object with text code and message.
                if (code != nullptr && message != nullptr)
                    envelope.emplace(code->get<std::string>(), message->get<std::string>());
            }
        }
    } catch (const std::exception&) {
        // No envelope; the reason phrase speaks instead.
    }
    // A 401 with this code is the one case turned into publisherTokenRejected.
    if (envelope && status == 401 && envelope->first == "publisher_auth_required")
        throw ORVRegistryError::simple(ORVRegistryError::Case::publisherTokenRejected);
    if (envelope) throw ORVRegistryError::server(status, envelope->first, envelope->second);
    // Without an envelope the code is synthesised, e.g. 404 gives "http_404" with the standard
    // reason phrase.
    throw ORVRegistryError::server(status, "http_" + std::to_string(status),
                                   std::string(BasicHTTPTransfer::reasonPhrase(status)));
}

std::string ORVRegistryClient::verifiedChecksum(const BasicHTTPResponse& response, const std::string& computed)
{
    const auto header = response.header("X-ORV-SHA256");
    if (!header) throw ORVRegistryError::simple(ORVRegistryError::Case::missingChecksum);
    // Lowercased first, so an upper-case hex header is accepted; a missing or non-hex header both
    // count as missingChecksum.
    const std::string expected = ORVRegistryText::asciiLowercased(*header);
    if (!ORVRegistryDigestText::isLowerHexDigest(expected))
        throw ORVRegistryError::simple(ORVRegistryError::Case::missingChecksum);
    // The comparison is constant-time; on a mismatch both digests go into the error.
    if (!ORVRegistryDigestText::constantTimeEqual(expected, computed))
        throw ORVRegistryError::checksumMismatch(expected, computed);
    return computed;
}

BasicHTTPResponse ORVRegistryClient::download(const std::string& url, const char* accept) const
{
    BasicHTTPRequest request;
    request.url = url;
    request.headers = {{"Accept", accept}};
    // Marked as a download, so the archive limit applies instead of the 16 MB answer limit.
    BasicHTTPResponse response = send(std::move(request), true);
    validate(response);
    return response;
}

ORVRegistryPackagePage ORVRegistryClient::listPackages(std::string_view query, std::int64_t limit,
                                                       std::int64_t offset) const
{
    // E.g. limit 0 becomes 1, limit 200 becomes 50, and offset -5 becomes 0.
    const std::int64_t clampedLimit = std::clamp<std::int64_t>(limit, 1, 50);
    const std::int64_t clampedOffset = std::max<std::int64_t>(offset, 0);
    BasicHTTPRequest request;
    request.url = endpoint({"api", "v1", "packages"}) + "?q=" + BasicPercentEncoding::encoded(query) +
        "&limit=" + std::to_string(clampedLimit) + "&offset=" + std::to_string(clampedOffset);
    request.headers = {{"Accept", "application/json"}};
    const BasicHTTPResponse response = send(std::move(request));
    validate(response);
    return ORVRegistryPackagePage::decode(response.body);
}

ORVRegistryPackageDetailsResponse ORVRegistryClient::packageDetails(std::string_view slug) const
{
    BasicHTTPRequest request;
    request.url = endpoint({"api", "v1", "packages", slug});
    request.headers = {{"Accept", "application/json"}};
    const BasicHTTPResponse response = send(std::move(request));
    validate(response);
    return ORVRegistryPackageDetailsResponse::decode(response.body);
}

ORVRegistryVerifiedDownload ORVRegistryClient::downloadPackage(std::string_view slug, std::string_view version) const
{
    BasicHTTPResponse response =
        download(endpoint({"api", "v1", "packages", slug, version, "download"}), "application/zip");
    ORVRegistryVerifiedDownload result;
    // The digest covers the whole body, which is moved into the result only after it matches.
    result.sha256 = verifiedChecksum(response, ORVRegistrySHA256::hexDigest(response.body));
    if (const auto disposition = response.header("Content-Disposition"))
        result.suggestedFilename = ORVRegistryClientText::suggestedFilename(*disposition);
    result.data = std::move(response.body);
    return result;
}

ORVRegistryVerifiedDownload ORVRegistryClient::downloadPackage(std::string_view slug, std::string_view version,
                                                               const std::filesystem::path& spoolFolder) const
{
    const std::filesystem::path spool = spoolFolder / spoolName();
    // O_EXCL with O_NOFOLLOW only ever creates a new file and never writes through an existing
    // name or symlink; mode 0600 keeps it private.
    const int fd = ::open(spool.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ORVRegistryError::network(std::string("The download could not be stored: ") + std::strerror(errno) + ".");
    // Declared after spool, so it is destroyed before the path it refers to; it always closes the
    // descriptor and deletes the file unless keep is set.
    struct SpoolGuard {
        int fd;
        const std::filesystem::path& path;
        bool keep = false;
        ~SpoolGuard()
        {
            if (fd >= 0) ::close(fd);
            if (!keep) ::unlink(path.c_str());
        }
    } guard{fd, spool};

    ORVRegistrySHA256::Hasher hasher;
    BasicHTTPRequest request;
    request.url = endpoint({"api", "v1", "packages", slug, version, "download"});
    request.headers = {{"Accept", "application/zip"}};
    request.chooseBodyFile = [fd](long status, const BasicHTTPHeaders&) {
        // Only a 2xx response is given the spool descriptor; any other status gets -1.
        return status >= 200 && status <= 299 ? fd : -1;
    };
    // The hash is fed the same bytes that are written to the spool file, so the file is never read
    // back.
    request.observeFileBytes = [&hasher](std::string_view bytes) { hasher.update(bytes); };
    const BasicHTTPResponse response = send(std::move(request), true);
    validate(response);

    ORVRegistryVerifiedDownload result;
    result.sha256 = verifiedChecksum(response, hasher.finishHex());
    if (const auto disposition = response.header("Content-Disposition"))
        result.suggestedFilename = ORVRegistryClientText::suggestedFilename(*disposition);
    result.spoolFile = spool;
    // Set only after validation and checksum pass; any exception before this point deletes the
    // partial file.
    guard.keep = true;
    return result;
}

ORVRegistryPublishResult ORVRegistryClient::publishPackage(std::string_view manifestJSON, std::string_view archive,
                                                           std::string_view publisherToken) const
{
    const std::string token = ORVRegistryText::trimmedWhitespaceAndNewlines(publisherToken);
    // The token is trimmed first, so a whitespace-only token counts as missing.
    if (token.empty()) throw ORVRegistryError::simple(ORVRegistryError::Case::publisherTokenRequired);
    if (archive.empty()) throw ORVRegistryError::simple(ORVRegistryError::Case::emptyArchive);
    // A random boundary per request separates the two parts.
    const std::string boundary = "ORVBoundary-" + BasicUUID::randomText();
    std::string body;
    // The extra 512 bytes cover the part headers and boundaries.
    body.reserve(archive.size() + manifestJSON.size() + 512);
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"manifest\"\r\n";
    body += "Content-Type: text/plain; charset=utf-8\r\n\r\n";
    body += manifestJSON;
    body += "\r\n--" + boundary + "\r\n";
    // The archive part always carries the fixed file name library.swlib.zip.
    body += "Content-Disposition: form-data; name=\"archive\"; filename=\"library.swlib.zip\"\r\n";
    body += "Content-Type: application/zip\r\n\r\n";
    body += archive;
    body += "\r\n--" + boundary + "--\r\n";

    BasicHTTPRequest request;
    request.method = "POST";
    request.url = endpoint({"api", "v1", "packages"});
    request.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary},
                       {"Authorization", "Bearer " + token},
                       {"Accept", "application/json"}};
    request.body = std::move(body);
    // Not marked as a download, so the reply is held to the 16 MB answer limit.
    const BasicHTTPResponse response = send(std::move(request));
    validate(response);
    return ORVRegistryPublishResult::decode(response.body);
}
