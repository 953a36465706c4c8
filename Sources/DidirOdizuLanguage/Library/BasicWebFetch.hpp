#pragma once
// The built-in library's HTTP fetching: one synchronous GET that the interpreter thread waits
// for, restricted to http and https (redirects too), with fixed time limits, a cap on the size
// of the reply, and the run's Stop interrupting it.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class BasicRuntime;
class BasicExecutionCancellation;

// A URL text that parsed: its scheme lower-cased and its path as written (percent-encoded).
struct BasicWebURL {
    std::string scheme;
    std::string path;

    bool isWebAddress() const { return scheme == "http" || scheme == "https"; }
};

struct BasicWebRequestLimits {
    // Connecting, and every stretch without received data, may last this long.
    long idleTimeoutSeconds = 12;
    // The caller waits this long for the outcome at most.
    double outcomeWaitSeconds = 13;
    std::size_t maximumReplyBytes = 64u * 1024u * 1024u;
};

// A failed fetch. `invalidURL` and `timedOut` are errors of the language; the others are
// failures of the platform (transport, bad status, oversized reply, stopped run).
class BasicWebFetchError : public std::runtime_error {
public:
    enum class Kind { invalidURL, timedOut, stopped, transport, requestTimedOut, badStatus, tooLarge };
    BasicWebFetchError(Kind kind_, const std::string& message) : std::runtime_error(message), kind(kind_) { }
    Kind kind;
};

namespace BasicWebFetch {

// The URL text parsed with any scheme, or nothing when it is not an absolute URL.
std::optional<BasicWebURL> parseURL(std::string_view text);

// The last non-empty component of a URL's path, percent-decoded and made safe as a file name
// (no "/", no control characters, not "." or "..", at most 200 bytes); empty when there is none.
std::string fileNameFromURL(const BasicWebURL& url);

// The bytes behind an http or https URL with the given limits; `cancellation` (may be null)
// interrupts the request. Throws BasicWebFetchError.
std::string fetch(std::string_view urlText, const BasicWebRequestLimits& limits,
                  const std::shared_ptr<BasicExecutionCancellation>& cancellation);

} // namespace BasicWebFetch

// The bytes behind an http or https URL for the run. An unusable URL and a missing outcome are
// runtime errors ("Invalid HTTP or HTTPS URL '<text>'.", "Network request timed out."); every
// other failure is a BasicPlatformError. The wait counts against the run's time limit.
std::string fetchData(BasicRuntime& runtime, std::string_view urlText);
// fetchData's bytes as text; invalid UTF-8 sequences become U+FFFD.
std::string fetchText(BasicRuntime& runtime, std::string_view urlText);
