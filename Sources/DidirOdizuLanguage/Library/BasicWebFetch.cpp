/*
 * Performs one blocking GET of an http or https URL through the function table BasicCurl provides.
 * It also parses URL texts and derives safe file names from them. parseInto fills a curl URL
 * handle, which fetch passes on to an easy handle. During the transfer, receive appends bytes to a
 * shared Transfer under a byte cap, and progress polls the same Transfer for the run's Stop and
 * the overall deadline. The flags these callbacks set decide which error kind fetch throws after
 * easy_perform returns. URLHandle and EasyHandle free their curl handles on scope exit, so every
 * throw after they exist still cleans up.
 */
#include "Library/BasicWebFetch.hpp"

#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicCurl.hpp"
#include "Foundation/BasicPercentEncoding.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <chrono>

namespace {

using Kind = BasicWebFetchError::Kind;
using Clock = std::chrono::steady_clock;

// Failure to load the library becomes a transport error, so callers handle a single exception
// type.
const BasicCurlFunctions& curlLibrary()
{
    try {
        return BasicCurl::functions();
    } catch (const BasicSharedLibraryError& error) {
        throw BasicWebFetchError(Kind::transport, error.what());
    }
}

// The curl reference must be declared before handle, because handle's initializer calls it. The
// handle may be null, which parseInto checks.
struct URLHandle {
    const BasicCurlFunctions& curl;
    CURLU* handle = curl.url();
    ~URLHandle() { curl.url_cleanup(handle); }
};

// Creates the easy handle during construction; fetch rejects a null handle before using it.
struct EasyHandle {
    const BasicCurlFunctions& curl;
    CURL* handle = curl.easy_init();
    ~EasyHandle() { curl.easy_cleanup(handle); }
};

// Returns an empty string when the part is absent or cannot be read. Otherwise it copies the text
// and frees curl's allocation.
std::string urlPart(const URLHandle& url, CURLUPart part)
{
    char* text = nullptr;
    if (url.curl.url_get(url.handle, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
    std::string result(text);
    url.curl.free(text);
    return result;
}

bool parseInto(const URLHandle& url, std::string_view text)
{
    // An embedded NUL would cut the C string short, so that text is rejected rather than parsed as
    // a shorter URL.
    if (url.handle == nullptr || text.find('\0') != std::string_view::npos) return false;
    const std::string copy(text);
    // The copy is needed because a string_view need not end in NUL. CURLU_NON_SUPPORT_SCHEME
    // accepts any scheme, so parseURL can report one such as "file", while fetch checks the scheme
    // itself.
    return url.curl.url_set(url.handle, CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
}

// A name that cannot leave its folder or hide control characters in listings.
std::string safeFileName(std::string name)
{
    constexpr std::size_t maximumBytes = 200;
    name = BasicUnicode::replacingInvalidUTF8(name);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Slashes and control bytes become underscores, so "a/b\n.png" becomes "a_b_.png".
        if (c == '/' || byte < 0x20 || byte == 0x7F) c = '_';
    }
    // This check comes after the replacement, so only a name that is exactly "." or ".." is
    // refused, and it yields an empty name.
    if (name == "." || name == "..") return {};
    // For 205 bytes, start is 5; it then moves past any UTF-8 continuation bytes (10xxxxxx), so no
    // character is split.
    if (name.size() > maximumBytes) {
        // Keep the end, where the extension is, starting on a character boundary.
        std::size_t start = name.size() - maximumBytes;
        while (start < name.size() && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) ++start;
        name.erase(0, start);
    }
    return name;
}

// One Transfer is shared by fetch and both callbacks through curl's context pointers; the three
// flags record why a transfer was aborted.
struct Transfer {
    std::string body;
    std::size_t maximumBytes = 0;
    bool tooLarge = false;
    bool stopped = false;
    bool outOfTime = false;
    Clock::time_point deadline;
    const BasicExecutionCancellation* cancellation = nullptr;
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    // body.size() never exceeds maximumBytes, so this subtraction cannot wrap.
    if (bytes > transfer.maximumBytes - transfer.body.size()) {
        transfer.tooLarge = true;
        // Returning a count other than bytes makes curl abort the transfer; the flag lets fetch
        // report the size rather than a write error.
        return 0;
    }
    transfer.body.append(data, bytes);
    return bytes;
}

int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(context);
    // Any nonzero return aborts the transfer. Cancellation is checked first, so a Stop that
    // arrives after the deadline is reported as stopped.
    if (transfer.cancellation != nullptr && transfer.cancellation->isCancelled()) {
        transfer.stopped = true;
        return 1;
    }
    if (Clock::now() >= transfer.deadline) {
        transfer.outOfTime = true;
        return 1;
    }
    return 0;
}

// Rounds up to whole mebibytes: 64 MiB gives "64 MB", and a single byte gives "1 MB".
std::string megabytes(std::size_t bytes) { return std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + " MB"; }

BasicWebFetchError invalidURL(std::string_view text)
{
    return BasicWebFetchError(Kind::invalidURL, "Invalid HTTP or HTTPS URL '" + std::string(text) + "'.");
}

} // namespace

std::optional<BasicWebURL> BasicWebFetch::parseURL(std::string_view text)
{
    // Without a colon there is no scheme, so no absolute URL: local image names need no curl.
    if (text.find(':') == std::string_view::npos) return std::nullopt;
    URLHandle url{curlLibrary()};
    // curl is loaded only when there is a colon, after the early return above.
    if (!parseInto(url, text)) return std::nullopt;
    BasicWebURL parsed;
    parsed.scheme = BasicUnicode::lowercased(urlPart(url, CURLUPART_SCHEME));
    parsed.path = urlPart(url, CURLUPART_PATH);
    return parsed;
}

std::string BasicWebFetch::fileNameFromURL(const BasicWebURL& url)
{
    // Trailing slashes are dropped first, so "/a/b/" yields "b", while "/" yields an empty
    // component and so an empty name.
    std::string_view path = url.path;
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return safeFileName(BasicPercentEncoding::decoded(last));
}

std::string BasicWebFetch::fetch(std::string_view urlText, const BasicWebRequestLimits& limits,
                                 const std::shared_ptr<BasicExecutionCancellation>& cancellation)
{
    const BasicCurlFunctions& curl = curlLibrary();
    URLHandle url{curl};
    // An unparsable text and a non-web scheme raise the same error.
    if (!parseInto(url, urlText)) throw invalidURL(urlText);
    const std::string scheme = BasicUnicode::lowercased(urlPart(url, CURLUPART_SCHEME));
    if (scheme != "http" && scheme != "https") throw invalidURL(urlText);

    EasyHandle easy{curl};
    if (easy.handle == nullptr) throw BasicWebFetchError(Kind::transport, "The web request could not be started.");
    Transfer transfer;
    transfer.maximumBytes = limits.maximumReplyBytes;
    transfer.cancellation = cancellation.get();
    const auto started = Clock::now();
    // The overall deadline is checked in progress, separately from curl's idle limits below.
    transfer.deadline =
        started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.outcomeWaitSeconds));
    // Zero-filled so the check for an empty message works when curl writes nothing.
    char errorText[CURL_ERROR_SIZE] = {};

    CURL* c = easy.handle;
    // The already-parsed handle is reused, so the URL is not parsed again.
    curl.easy_setopt(c, CURLOPT_CURLU, url.handle);
    curl.easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // Stops curl from using signals for its timeouts.
    curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect to any other scheme makes curl fail with CURLE_UNSUPPORTED_PROTOCOL, which is
    // mapped to its own message below.
    curl.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(c, CURLOPT_MAXREDIRS, 16L);
    curl.easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.idleTimeoutSeconds);
    // Less than 1 byte per second for idleTimeoutSeconds aborts with CURLE_OPERATION_TIMEDOUT.
    curl.easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.idleTimeoutSeconds);
    // Rejects a reply whose announced size is over the cap before its body arrives; receive
    // catches replies that announce no size.
    curl.easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maximumReplyBytes));
    curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, receive);
    curl.easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // The transfer-info callback is called only when this option is off.
    curl.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl.easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl.easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode result = curl.easy_perform(c);
    // The flags are checked before the result code, because an abort from a callback also makes
    // easy_perform return an error.
    if (transfer.stopped) throw BasicWebFetchError(Kind::stopped, "The web request was stopped.");
    if (transfer.outOfTime) throw BasicWebFetchError(Kind::timedOut, "Network request timed out.");
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        throw BasicWebFetchError(Kind::tooLarge,
                                 "The web reply is larger than " + megabytes(limits.maximumReplyBytes) + ".");
    if (result == CURLE_OPERATION_TIMEDOUT) throw BasicWebFetchError(Kind::requestTimedOut, "The request timed out.");
    if (result == CURLE_UNSUPPORTED_PROTOCOL)
        throw BasicWebFetchError(Kind::transport,
                                 "The web request was redirected to an address that is not http or https.");
    if (result != CURLE_OK) {
        // Trailing newlines and periods are stripped so the message ends with exactly one period.
        std::string detail = errorText[0] != '\0' ? errorText : curl.easy_strerror(result);
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '.')) detail.pop_back();
        throw BasicWebFetchError(Kind::transport, "The web request failed: " + detail + ".");
    }
    long status = 0;
    // Redirects are followed, so this is the final response's status. It stays 0 if the query
    // fails, which is reported as a bad status.
    curl.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw BasicWebFetchError(Kind::badStatus,
                                 "The server gave a bad response (HTTP status " + std::to_string(status) + ").");
    return std::move(transfer.body);
}

std::string fetchData(BasicRuntime& runtime, std::string_view urlText)
{
    try {
        // Uses the default limits and the run's cancellation, so Stop interrupts the wait.
        return BasicWebFetch::fetch(urlText, BasicWebRequestLimits{}, runtime.cancellation);
    } catch (const BasicWebFetchError& error) {
        // These two kinds become language runtime errors; every other kind becomes a
        // BasicPlatformError.
        if (error.kind == Kind::invalidURL || error.kind == Kind::timedOut) throw runtime.runtimeError(error.what());
        throw BasicPlatformError(error.what());
    }
}

std::string fetchText(BasicRuntime& runtime, std::string_view urlText)
{
    return BasicUnicode::replacingInvalidUTF8(fetchData(runtime, urlText));
}
