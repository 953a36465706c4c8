/*
 * Exercises the web fetch layer against a loopback HTTP server: which URL schemes are accepted,
 * status and redirect handling, the reply size cap, the idle and overall timeouts, cancellation,
 * and turning URLs into file names. Most tests call BasicWebFetch::fetch through the failure
 * helper, which reduces each outcome to an error kind. The others go through the runtime's
 * fetchData and fetchText, where errors arrive as language or platform errors. Each test builds
 * its own server, and the routes function picks every reply from the request target alone.
 */
#include "Core/BasicExecutionCancellation.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Library/BasicWebFetch.hpp"
#include "LoopbackHTTPServer.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Kind = BasicWebFetchError::Kind;

// Unknown targets get a 500, so a wrong path shows up as a bad-status failure and never as
// success. /latin1 carries a byte that is not valid UTF-8, /big is 5000 bytes for the cap test,
// and /silent accepts the request but never answers.
LoopbackReply routes(const std::string& target)
{
    if (target == "/hello") return {200, "Hello, web"};
    if (target == "/empty") return {204, ""};
    if (target == "/missing") return {404, "not here"};
    if (target == "/latin1") return {200, std::string("caf\xE9!")};
    if (target == "/big") return {200, std::string(5000, 'x')};
    if (target == "/silent") return {200, "", {}, true};
    // The three redirects point to a path on the same server, a file URL and an ftp URL; only the
    // first is expected to be followed.
    if (target == "/to-hello") return {302, "", {{"Location", "/hello"}}};
    if (target == "/to-file") return {302, "", {{"Location", "file:///etc/passwd"}}};
    if (target == "/to-ftp") return {302, "", {{"Location", "ftp://127.0.0.1/x"}}};
    return {500, "unexpected"};
}

// The kind of error a fetch fails with, or nothing when it succeeds.
std::optional<Kind> failure(const std::string& url, const BasicWebRequestLimits& limits = {},
                            std::shared_ptr<BasicExecutionCancellation> cancellation = nullptr)
{
    // Any other exception type escapes and fails the test, so only a BasicWebFetchError counts as
    // an expected failure.
    try {
        BasicWebFetch::fetch(url, limits, cancellation);
        return std::nullopt;
    } catch (const BasicWebFetchError& error) {
        return error.kind;
    }
}

} // namespace

TEST(WebFetchTests, OnlyHttpAndHttpsURLsAreFetchedAndTheMessageQuotesTheText)
{
    // No server runs here, so every case, the empty string included, must be refused with the
    // invalid-URL message quoting the text exactly.
    for (const std::string text : {"ftp://127.0.0.1/file", "not a url", "", "files/pic.png", "file:///etc/passwd",
                                   "mailto:someone@example.com"}) {
        // A fresh runtime for each case keeps one rejection from affecting the next.
        RuntimeRun run;
        try {
            fetchData(*run.runtime, text);
            ADD_FAILURE() << text << " was fetched";
        } catch (const BasicLanguageError& error) {
            EXPECT_EQ(error.message, "Invalid HTTP or HTTPS URL '" + text + "'.");
        }
    }
}

TEST(WebFetchTests, RepliesComeBackAsBytesAndTextWithTheSchemeInAnyCase)
{
    LoopbackHTTPServer server(routes);
    RuntimeRun run;
    std::string upperScheme = server.url("/hello");
    // Replacing the first four characters turns http into HTTP, which checks that the scheme is
    // matched regardless of case.
    upperScheme.replace(0, 4, "HTTP");
    EXPECT_EQ(fetchData(*run.runtime, upperScheme), "Hello, web");
    // The 204 reply has no body and comes back as empty data, not as an error.
    EXPECT_EQ(fetchData(*run.runtime, server.url("/empty")), "");
    // The lone byte 0xE9 is not valid UTF-8, so fetchText gives back the three-byte UTF-8
    // replacement character in its place.
    EXPECT_EQ(fetchText(*run.runtime, server.url("/latin1")), "caf\xEF\xBF\xBD!");
    // The 302 to /hello is followed, and the final body is returned.
    EXPECT_EQ(fetchData(*run.runtime, server.url("/to-hello")), "Hello, web");
}

TEST(WebFetchTests, FailuresOfTheServerAndOfRedirectsArePlatformErrors)
{
    LoopbackHTTPServer server(routes);
    EXPECT_EQ(failure(server.url("/missing")), Kind::badStatus);
    // Redirects to file and ftp schemes are refused as transport errors rather than followed.
    EXPECT_EQ(failure(server.url("/to-file")), Kind::transport);
    EXPECT_EQ(failure(server.url("/to-ftp")), Kind::transport);

    RuntimeRun run;
    try {
        fetchData(*run.runtime, server.url("/missing"));
        ADD_FAILURE() << "a 404 reply was accepted";
    } catch (const BasicPlatformError& error) {
        // Through the runtime the same 404 surfaces as a platform error whose text contains the
        // status code.
        EXPECT_NE(std::string(error.what()).find("404"), std::string::npos) << error.what();
    }
}

TEST(WebFetchTests, RepliesLargerThanTheCapFail)
{
    LoopbackHTTPServer server(routes);
    BasicWebRequestLimits limits;
    limits.maximumReplyBytes = 1000;
    EXPECT_EQ(failure(server.url("/big"), limits), Kind::tooLarge);
    // The 5000-byte body fails under a 1000-byte cap but passes under a cap of exactly 5000, so a
    // reply equal to the cap is allowed.
    limits.maximumReplyBytes = 5000;
    EXPECT_EQ(failure(server.url("/big"), limits), std::nullopt);
}

TEST(WebFetchTests, ASilentServerTimesOutTheRequestBeforeTheWaitEnds)
{
    LoopbackHTTPServer server(routes);
    BasicWebRequestLimits limits;
    limits.idleTimeoutSeconds = 1;
    limits.outcomeWaitSeconds = 5;
    const auto started = std::chrono::steady_clock::now();
    // With an idle limit of 1 s and an outer wait of 5 s, the request itself times out; the 4 s
    // bound shows it did so well before the wait ended.
    EXPECT_EQ(failure(server.url("/silent"), limits), Kind::requestTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));

    limits.idleTimeoutSeconds = 10;
    limits.outcomeWaitSeconds = 1;
    // With the limits reversed, the 1 s outer wait ends first, so the kind is timedOut rather than
    // requestTimedOut.
    EXPECT_EQ(failure(server.url("/silent"), limits), Kind::timedOut);
}

TEST(WebFetchTests, StoppingTheRunInterruptsAWaitingRequest)
{
    LoopbackHTTPServer server(routes);
    auto cancellation = std::make_shared<BasicExecutionCancellation>();
    // Cancels from another thread about 200 ms in, while the fetch is blocked on the silent route.
    std::thread stopper([cancellation] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancellation->cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(failure(server.url("/silent"), {}, cancellation), Kind::stopped);
    // The 5 s bound checks that the fetch returned soon after cancellation rather than running on
    // to a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Joining is required before the std::thread is destroyed; a joinable thread's destructor
    // would call std::terminate.
    stopper.join();
}

TEST(WebFetchTests, FileNamesTakenFromURLsAreSafe)
{
    // Query and fragment are dropped, and a trailing slash yields the last folder name. Percent
    // escapes are decoded before unsafe characters are replaced, so encoded slashes and newlines
    // become underscores, while a name that decodes to .. comes out empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://example.com/files/pic.png", "pic.png"},
        {"http://example.com/files/pic.png?size=2#top", "pic.png"},
        {"http://example.com/folder/", "folder"},
        {"http://example.com", ""},
        {"http://example.com/", ""},
        {"http://example.com/a%20b.png", "a b.png"},
        {"http://example.com/x/..%2F..%2Fetc%2Fpasswd", ".._.._etc_passwd"},
        {"http://example.com/x/%2E%2E", ""},
        {"http://example.com/bad%0Aname", "bad_name"},
    };
    for (const auto& [url, expected] : cases) {
        const std::optional<BasicWebURL> parsed = BasicWebFetch::parseURL(url);
        ASSERT_TRUE(parsed) << url;
        EXPECT_EQ(BasicWebFetch::fileNameFromURL(*parsed), expected) << url;
    }
    const auto longName = BasicWebFetch::parseURL("http://example.com/" + std::string(300, 'a') + ".png");
    const std::string name = BasicWebFetch::fileNameFromURL(*longName);
    // A 300-character stem plus .png is 304 characters; the result is cut to 200 but still keeps
    // its extension.
    EXPECT_EQ(name.size(), 200u);
    EXPECT_TRUE(name.ends_with(".png"));
}
