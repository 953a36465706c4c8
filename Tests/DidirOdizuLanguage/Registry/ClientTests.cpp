/*
 * Exercises the registry client against a recording test server, once over plain HTTP and once
 * over TLS through the parameterised ClientTest fixture. Each test drives client calls, then
 * inspects what the server recorded (method, path, raw target, query, headers, body), or first
 * injects a scripted reply for the next request. The scripted replies check how statuses,
 * checksums, share formats, sizes and broken connections become ORVRegistryError cases and
 * descriptions. Requests with no injected reply are answered from the seeded catalogue. Two
 * unparameterised suites cover refused origins and TLS trust.
 */
#include "RegistryClientFixture.hpp"

#include "Registry/ORVRegistryClient/ORVRegistrySHA256.hpp"
#include <atomic>
#include <thread>

using RegistryTesting::base64Decoded;
using RegistryTesting::ClientTest;
using Case = ORVRegistryError::Case;
using Names = std::set<std::string>;

// Every ClientTest runs twice: false gives a plain server, true a TLS server with the shared test
// certificate (see SetUp), and the lambda turns the bool into the suffix HTTP or HTTPS.
INSTANTIATE_TEST_SUITE_P(Transport, ClientTest, ::testing::Values(false, true),
                         [](const auto& parameter) { return parameter.param ? "HTTPS" : "HTTP"; });

TEST_P(ClientTest, EachRouteSendsItsMethodAndOnlyItsHeaders)
{
    // One call per route in a fixed order, so recorded request i can be matched to expected[i];
    // the publish uses the catalogue's publisherToken and therefore succeeds.
    const auto registry = client();
    const auto page = registry.listPackages("", 20, 0);
    EXPECT_EQ(page.items.size(), 2u);
    // Item 1 is the text package, whose catalogue entry uses the display_name spelling, so both
    // key spellings must decode.
    EXPECT_EQ(page.items.at(1).displayName, "Text Tools");
    EXPECT_EQ(registry.packageDetails("math").versions.size(), 2u);
    const auto download = registry.downloadPackage("math", "1.0.0");
    EXPECT_EQ(download.data, "PK-math-1.0");
    EXPECT_EQ(download.sha256, ORVRegistrySHA256::hexDigest("PK-math-1.0"));
    EXPECT_EQ(download.suggestedFilename, "math-1.0.0.swlib.zip");
    // Both uploads POST to /api/v1/shares, and the codes they return feed the two downloads below.
    const auto shared = registry.uploadProject("PK-zip", "Space Game");
    const auto sharedBasic = registry.uploadBasic("TextWindow.WriteLine(2)", "Hello");
    EXPECT_EQ(registry.downloadProject(shared.code).archive, "PK-zip");
    EXPECT_EQ(registry.downloadBasic(sharedBasic.code).source, "TextWindow.WriteLine(2)");
    registry.publishPackage("{}", "PK", "ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12");

    const auto requests = server_->requests();
    // Eight calls give exactly eight requests, so no route sends an extra request.
    ASSERT_EQ(requests.size(), 8u);
    struct Expected {
        const char* method;
        std::string path;
        Names headers;
        // "<absent>" is what header() returns when a request has no such header, so rows using it
        // require that no Accept header is sent.
        const char* accept;
    };
    const Expected expected[] = {
        {"GET", "/api/v1/packages", {"host", "accept"}, "application/json"},
        {"GET", "/api/v1/packages/math", {"host", "accept"}, "application/json"},
        {"GET", "/api/v1/packages/math/1.0.0/download", {"host", "accept"}, "application/zip"},
        {"POST",
         "/api/v1/shares",
         {"host", "content-type", "content-length", "x-orv-title", "x-orv-share-format"},
         "<absent>"},
        {"POST", "/api/v1/shares", {"host", "content-type", "content-length", "x-orv-title"}, "<absent>"},
        {"GET", "/api/v1/shares/" + shared.code, {"host", "accept"}, "application/zip"},
        {"GET", "/api/v1/shares/" + sharedBasic.code, {"host", "accept"}, "text/plain"},
        {"POST",
         "/api/v1/packages",
         {"host", "content-type", "content-length", "authorization", "accept"},
         "application/json"},
    };
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i]["method"], expected[i].method) << i;
        EXPECT_EQ(requests[i]["path"], expected[i].path) << i;
        // Comparing the whole lower-cased name set catches extra headers as well as missing ones;
        // streaming i names the failing request.
        EXPECT_EQ(headerNames(requests[i]), expected[i].headers) << i;
        EXPECT_EQ(header(requests[i], "Accept"), expected[i].accept) << i;
    }
    // Request 3 is the project upload and request 4 the BASIC upload.
    EXPECT_EQ(header(requests[3], "Content-Type"), "application/zip");
    EXPECT_EQ(header(requests[3], "X-ORV-Title"), "Space Game");
    EXPECT_EQ(header(requests[3], "X-ORV-Share-Format"), "project");
    EXPECT_EQ(header(requests[4], "Content-Type"), "text/plain; charset=utf-8");
}

TEST_P(ClientTest, ListingClampsPagingAndSendsTheQueryUntouched)
{
    // A limit of 51 is clamped to 50 and an offset of -5 to 0; a limit of 0 becomes 1 while offset
    // 3 passes through. The query's spaces, ampersand, equals and plus must come back as the
    // identical single q value.
    client().listPackages("  a&b=c+d ", 51, -5);
    client().listPackages("", 0, 3);
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    // Each parameter is recorded as an array of its values, so exactly one q, limit and offset
    // must arrive.
    EXPECT_EQ(requests[0]["query"], nlohmann::json::parse(R"({"q":["  a&b=c+d "],"limit":["50"],"offset":["0"]})"));
    EXPECT_EQ(requests[1]["query"], nlohmann::json::parse(R"({"q":[""],"limit":["1"],"offset":["3"]})"));
}

TEST_P(ClientTest, CallerValuesStayOnePathSegment)
{
    const auto registry = client();
    // None of these slugs is in the catalogue, so each call throws, but only after its request was
    // recorded.
    for (const char* slug : {"a/b?c", ".", "..", "%2F", "caf\xC3\xA9 #1"})
        EXPECT_THROW(registry.packageDetails(slug), ORVRegistryError);
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 5u);
    // Slash and question mark are escaped so they cannot open a new segment or a query.
    EXPECT_EQ(requests[0]["target"], "/api/v1/packages/a%2Fb%3Fc");
    // Dot segments are escaped as %2E so the target cannot be normalised to a parent path.
    EXPECT_EQ(requests[1]["target"], "/api/v1/packages/%2E");
    EXPECT_EQ(requests[2]["target"], "/api/v1/packages/%2E%2E");
    // An already escaped sequence is escaped again: its % becomes %25, so the server sees the
    // literal text and not a slash.
    EXPECT_EQ(requests[3]["target"], "/api/v1/packages/%252F");
    // Multibyte UTF-8 is escaped byte by byte, as are space and #, which would otherwise end the
    // path.
    EXPECT_EQ(requests[4]["target"], "/api/v1/packages/caf%C3%A9%20%231");
}

TEST_P(ClientTest, PublishSendsTheMultipartBodyByteForByte)
{
    const std::string manifest = "{\"name\": \"Math\",\n \"version\": \"1.0.0\"}";
    // The explicit length 10 keeps the embedded NUL and the byte after it; CR LF, a double dash
    // and a non-ASCII byte inside the archive would expose any text handling or boundary
    // confusion.
    const std::string archive = std::string("PK\x03\x04\r\n--\0\xFF", 10) + "tail";
    const std::string token = "ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12";
    // The token is padded with whitespace; the Authorization header checked below must carry it
    // trimmed.
    const auto result = client().publishPackage(manifest, archive, " \t" + token + "\n ");
    EXPECT_TRUE(result.ok);
    // sizeBytes is the archive's byte count: 10 bytes plus "tail" gives 14.
    EXPECT_EQ(result.sizeBytes, static_cast<std::int64_t>(archive.size()));
    // A second publish provides a second boundary to compare.
    client().publishPackage(manifest, archive, token);

    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    std::vector<std::string> boundaries;
    for (const auto& request : requests) {
        const std::string contentType = header(request, "Content-Type");
        const std::string prefix = "multipart/form-data; boundary=";
        ASSERT_EQ(contentType.rfind(prefix, 0), 0u) << contentType;
        const std::string boundary = contentType.substr(prefix.size());
        // 12 characters of "ORVBoundary-" plus 36 characters drawn only from uppercase hex digits
        // and dashes.
        ASSERT_EQ(boundary.size(), 12u + 36u);
        EXPECT_EQ(boundary.rfind("ORVBoundary-", 0), 0u);
        for (char c : boundary.substr(12))
            EXPECT_TRUE(c == '-' || std::isdigit(c) || (c >= 'A' && c <= 'F')) << boundary;
        boundaries.push_back(boundary);
        // Fixes the exact layout: CRLF line ends, the manifest part first as UTF-8 text, the
        // archive part second with a fixed filename, and a closing boundary followed by a double
        // dash.
        const std::string expected = "--" + boundary + "\r\n" +
            "Content-Disposition: form-data; name=\"manifest\"\r\n" +
            "Content-Type: text/plain; charset=utf-8\r\n\r\n" + manifest + "\r\n" + "--" + boundary + "\r\n" +
            "Content-Disposition: form-data; name=\"archive\"; filename=\"library.swlib.zip\"\r\n" +
            "Content-Type: application/zip\r\n\r\n" + archive + "\r\n" + "--" + boundary + "--\r\n";
        EXPECT_EQ(base64Decoded(request["bodyBase64"]), expected);
        EXPECT_EQ(header(request, "Authorization"), "Bearer " + token);
        ASSERT_EQ(request["multipart"].size(), 2u);
        // The server's own multipart parse must also recover the archive bytes, so the body is
        // well formed and not merely equal to the string above.
        EXPECT_EQ(base64Decoded(request["multipart"][1]["bodyBase64"]), archive);
    }
    // Different boundaries on the two publishes show that a boundary is made per request.
    EXPECT_NE(boundaries[0], boundaries[1]);
}

TEST_P(ClientTest, PublishChecksTokenThenArchiveBeforeSending)
{
    // A whitespace-only token counts as missing, and the token is checked before the archive: both
    // are empty here, yet the token error wins.
    EXPECT_EQ(failure([&] { client().publishPackage("{}", "", " \n\t"); }).errorCase(), Case::publisherTokenRequired);
    EXPECT_EQ(failure([&] { client().publishPackage("{}", "", "token"); }).errorCase(), Case::emptyArchive);
    // An empty project upload reports the same message as an empty library archive.
    EXPECT_EQ(failure([&] { client().uploadProject("", "t"); }).errorDescription(), "The library archive is empty.");
    // Source made of spaces, a newline and a multibyte character still counts as empty.
    EXPECT_EQ(failure([&] { client().uploadBasic(" \n\xE2\x80\xA8", "t"); }).errorCase(), Case::emptySource);
    // None of the four local checks reached the server.
    EXPECT_TRUE(server_->requests().empty());
    // A non-blank but wrong token is sent, and the server's refusal maps to
    // publisherTokenRejected.
    EXPECT_EQ(failure([&] { client().publishPackage("{}", "PK", "wrong"); }).errorCase(), Case::publisherTokenRejected);
}

TEST_P(ClientTest, StatusesBecomeServerErrors)
{
    struct Row {
        nlohmann::json reply;
        std::string description;
    };
    // Builds the registry's JSON error body of the form {"error":{"code":...,"message":...}}.
    const auto envelope = [](const char* code, const char* message) {
        return nlohmann::json{{"error", {{"code", code}, {"message", message}}}}.dump();
    };
    // Code and message come from the body only when the envelope has both as strings; otherwise
    // the code is http_<status> and the message is the standard reason phrase. A 401 with
    // publisher_auth_required becomes the token-rejected error, and a 299 body that is not JSON
    // counts as unreadable, not as a server error.
    const Row cases[] = {
        {{{"status", 400}, {"body", envelope("bad_query", "The query is too long.")}},
         "Registry error (400, bad_query): The query is too long."},
        {{{"status", 302}, {"headers", {{"Location", "ftp://127.0.0.1/x"}}}}, "Registry error (302, http_302): Found"},
        {{{"status", 502}, {"body", "<html>Bad</html>"}}, "Registry error (502, http_502): Bad Gateway"},
        {{{"status", 404}, {"body", R"({"error":{"code":"x"}})"}}, "Registry error (404, http_404): Not Found"},
        {{{"status", 404}, {"body", R"({"error":{"code":7,"message":"m"}})"}},
         "Registry error (404, http_404): Not Found"},
        {{{"status", 403}, {"body", envelope("publisher_auth_required", "No.")}},
         "Registry error (403, publisher_auth_required): No."},
        {{{"status", 401}, {"body", envelope("other", "No.")}}, "Registry error (401, other): No."},
        {{{"status", 401}, {"body", envelope("publisher_auth_required", "No.")}},
         ORVRegistryError::simple(ORVRegistryError::Case::publisherTokenRejected).errorDescription()},
        {{{"status", 299}, {"body", "not json"}}, "The Registry response could not be read. "},
    };
    for (const auto& [reply, description] : cases) {
        server_->inject(reply);
        const auto error = failure([&] { client().packageDetails("math"); });
        // Only the prefix is compared, because unreadable-response descriptions carry further
        // detail after it.
        EXPECT_EQ(error.errorDescription().substr(0, description.size()), description) << reply.dump();
    }
    // One request per case shows that the 302 was not followed to its Location.
    EXPECT_EQ(server_->requests().size(), std::size(cases)) << "a redirect is never followed";
}

TEST_P(ClientTest, DownloadsVerifyTheirChecksum)
{
    const std::string body = "PK-body";
    const std::string digest = ORVRegistrySHA256::hexDigest(body);
    std::string upper = digest;
    // An uppercase copy checks that hex digests are compared regardless of case.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string other = ORVRegistrySHA256::hexDigest("other");
    struct Row {
        nlohmann::json headers;
        std::optional<ORVRegistryError::Case> failure;
    };
    // The header name and the hex digits may be in either case. A missing, short, long, non-hex or
    // duplicated value counts as missingChecksum; only a well-formed value that differs is
    // checksumMismatch.
    const Row cases[] = {
        {nlohmann::json::array({{"X-ORV-SHA256", digest}}), std::nullopt},
        {nlohmann::json::array({{"x-orv-sha256", upper}}), std::nullopt},
        {nlohmann::json::array(), Case::missingChecksum},
        {nlohmann::json::array({{"X-ORV-SHA256", digest.substr(1)}}), Case::missingChecksum},
        {nlohmann::json::array({{"X-ORV-SHA256", digest + "0"}}), Case::missingChecksum},
        {nlohmann::json::array({{"X-ORV-SHA256", digest.substr(1) + "g"}}), Case::missingChecksum},
        {nlohmann::json::array({{"X-ORV-SHA256", digest}, {"X-ORV-SHA256", digest}}), Case::missingChecksum},
        {nlohmann::json::array({{"X-ORV-SHA256", upper.substr(0, 63) + "0"}}), Case::checksumMismatch},
    };
    for (const auto& [headers, expected] : cases) {
        server_->inject({{"status", 200}, {"body", body}, {"headers", headers}});
        try {
            EXPECT_EQ(client().downloadPackage("math", "1.0.0").data, body);
            EXPECT_FALSE(expected) << headers.dump();
        } catch (const ORVRegistryError& error) {
            EXPECT_EQ(std::optional(error.errorCase()), expected) << headers.dump();
            if (error.errorCase() == Case::checksumMismatch) {
                // The message shows the expected digest lower-cased, even though it was sent in
                // uppercase, followed by the digest of the body actually received.
                EXPECT_EQ(error.errorDescription(),
                          "Download integrity check failed. Expected " + digest.substr(0, 63) + "0, received " +
                              digest + ".");
            }
        }
    }
    server_->inject({{"status", 404}, {"body", "gone"}});
    // A 404 with no checksum header is a server error, so the status is checked before the
    // checksum.
    EXPECT_EQ(failure([&] { client().downloadPackage("math", "9.9.9"); }).errorCase(), Case::server);

    auto capped = client();
    capped.maximumDownloadBytes = 10;
    // An 11-byte body against a 10-byte cap must fail as unreadable; the reply includes a
    // checksum, so only the size limit can fail.
    server_->inject({{"status", 200}, {"body", "12345678901"}, {"checksum", true}});
    EXPECT_EQ(failure([&] { capped.downloadPackage("math", "1.0.0"); }).errorDescription(),
              "The Registry response could not be read. The registry archive exceeds the 50 MB download limit.");
}

TEST_P(ClientTest, StreamingDownloadSpoolsOnlyVerifiedBodies)
{
    const auto spool = folder_ / "spool";
    std::filesystem::create_directories(spool);
    // With a spool directory the body goes to a file and data stays empty; the caller owns the
    // file and deletes it.
    const auto result = client().downloadPackage("math", "1.1.0", spool);
    ASSERT_TRUE(result.spoolFile);
    EXPECT_TRUE(result.data.empty());
    EXPECT_EQ(result.sha256, ORVRegistrySHA256::hexDigest("PK-math-1.1"));
    // 11 bytes is the length of "PK-math-1.1".
    EXPECT_EQ(std::filesystem::file_size(*result.spoolFile), 11u);
    std::filesystem::remove(*result.spoolFile);

    // A wrong checksum and a server error must both leave the spool folder empty, so a failed
    // download removes its file.
    server_->inject({{"status", 200}, {"body", "tampered"}, {"headers", {{"X-ORV-SHA256", std::string(64, 'a')}}}});
    EXPECT_EQ(failure([&] { client().downloadPackage("math", "1.1.0", spool); }).errorCase(), Case::checksumMismatch);
    server_->inject({{"status", 500}, {"body", "oops"}});
    EXPECT_EQ(failure([&] { client().downloadPackage("math", "1.1.0", spool); }).errorCase(), Case::server);
    EXPECT_TRUE(std::filesystem::is_empty(spool)) << "failed downloads leave nothing";
}

TEST_P(ClientTest, ShareCodesAreCheckedBeforeSending)
{
    // Uppercasing here uses full case mapping, so one lowercase character can become two letters.
    EXPECT_EQ(ORVRegistryClient::sanitizeShareCodeInput("stra\xC3\x9F"
                                                        "e"),
              "STRASS");
    // Characters that cannot appear in a code (here the dash, 1, o, 0 and the space) are dropped,
    // and at most six characters are kept.
    EXPECT_EQ(ORVRegistryClient::sanitizeShareCodeInput("abc-1o0 234"), "ABC234");
    EXPECT_EQ(ORVRegistryClient::sanitizeShareCodeInput("2345678"), "234567");
    // The download calls themselves only trim and fold case: any wrong length, a separator, or I,
    // O, 0 or 1 is rejected.
    for (const char* code :
         {"ABCDE", "ABCDEFG", "ABC-DE", "ABCDEI", "ABCDEO", "ABCDE0", "ABCDE1", "ABC 234", "ABCD1O", ""}) {
        EXPECT_EQ(failure([&] { client().downloadProject(code); }).errorDescription(),
                  "Enter a valid six-character share code.")
            << code;
        EXPECT_EQ(failure([&] { client().downloadBasic(code); }).errorCase(), Case::invalidShareCode) << code;
    }
    // Invalid codes never reach the server.
    EXPECT_TRUE(server_->requests().empty());

    const auto project = client().downloadProject(" prj234\n");
    EXPECT_EQ(project.code, "PRJ234");
    // The title is the share filename my.zipcode.zip with every ".zip" removed, which gives
    // mycode.
    EXPECT_EQ(project.title, "mycode");
    EXPECT_EQ(project.archive, "PK-project");
    // LEGACY is a basic share, so asking for it as a project fails on format.
    EXPECT_EQ(failure([&] { client().downloadProject("LEGACY"); }).errorCase(), Case::wrongShareFormat);
    const auto program = client().downloadBasic("legacy");
    // The title prog is the filename prog.sb without its extension.
    EXPECT_EQ(program.title, "prog");
    EXPECT_EQ(program.source, "TextWindow.WriteLine(1)\n");
    // The request path uses the normalised code, not the raw input.
    EXPECT_EQ(server_->requests().at(0)["path"], "/api/v1/shares/PRJ234");
}

TEST_P(ClientTest, ShareDownloadsCheckFormatAndEncoding)
{
    // Appends a correct checksum header, so each case below passes or fails on format or name
    // alone.
    const auto reply = [](const std::string& body, nlohmann::json headers) {
        headers.push_back({"X-ORV-SHA256", ORVRegistrySHA256::hexDigest(body)});
        return nlohmann::json{{"status", 200}, {"body", body}, {"headers", headers}};
    };
    // Format matching is case-sensitive: "Project" is not "project".
    server_->inject(reply("PK", {{"X-ORV-Share-Format", "Project"}}));
    EXPECT_EQ(failure([&] { client().downloadProject("ABC234"); }).errorCase(), Case::wrongShareFormat);
    // With no checksum header the failure is missingChecksum even though the format is also wrong,
    // so the checksum is checked first.
    server_->inject({{"status", 200}, {"body", "PK"}, {"headers", {{"X-ORV-Share-Format", "legacy"}}}});
    EXPECT_EQ(failure([&] { client().downloadProject("ABC234"); }).errorCase(), Case::missingChecksum);
    for (const char* name : {"Space Game.zip", "game.zip.zip"}) {
        server_->inject(reply("PK",
                              {{"X-ORV-Share-Format", "project"},
                               {"Content-Disposition", std::string("attachment; filename=\"") + name + "\""}}));
        // Every ".zip" is removed, so game.zip.zip gives game, while spaces survive.
        EXPECT_EQ(client().downloadProject("ABC234").title,
                  std::string(name) == "game.zip.zip" ? "game" : "Space Game");
    }
    server_->inject(reply(
        "PK", {{"X-ORV-Share-Format", "project"}, {"Content-Disposition", "attachment; filename=\"../../x.zip\""}}));
    // Only the last path component is used: ../../x.zip gives x.
    EXPECT_EQ(client().downloadProject("ABC234").title, "x");
    server_->inject(reply("PK", {{"X-ORV-Share-Format", "project"}}));
    // With no Content-Disposition header the title falls back to "Shared-" plus the normalised
    // code.
    EXPECT_EQ(client().downloadProject("abc234").title, "Shared-ABC234");
    server_->inject(reply("", {}));
    EXPECT_EQ(failure([&] { client().downloadBasic("ABC234"); }).errorCase(), Case::invalidSourceEncoding);
    // This body is given in base64 so it can hold a byte that is not valid UTF-8; its checksum
    // matches, so only the encoding check can fail.
    server_->inject({{"status", 200},
                     {"bodyBase64", "/w=="},
                     {"headers", {{"X-ORV-SHA256", ORVRegistrySHA256::hexDigest("\xFF")}}}});
    EXPECT_EQ(failure([&] { client().downloadBasic("ABC234"); }).errorCase(), Case::invalidSourceEncoding);
}

TEST_P(ClientTest, UploadTitlesAreCleaned)
{
    // Newlines are removed rather than replaced, a title with nothing visible falls back to a
    // default, long titles are cut to 100 characters, and a leading invisible mark and trailing
    // space are dropped.
    const std::string letters(150, 'x');
    client().uploadBasic("A", "Line one\nLine two");
    client().uploadBasic("A", "\t\x01\xE2\x80\x8B \n");
    client().uploadProject("PK", "\xE2\x80\x8E" + letters + " ");
    client().uploadProject("PK", "  ");
    client().uploadBasic("A", "Caf\xC3\xA9");
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(header(requests[0], "X-ORV-Title"), "Line oneLine two");
    EXPECT_EQ(header(requests[1], "X-ORV-Title"), "Shared BASIC Program");
    EXPECT_EQ(header(requests[2], "X-ORV-Title"), std::string(100, 'x'));
    EXPECT_EQ(header(requests[3], "X-ORV-Title"), "Shared BASIC Project");
    // The last request checks that the source body is sent exactly as given.
    EXPECT_EQ(base64Decoded(requests[4]["bodyBase64"]), "A");
}

TEST_P(ClientTest, BrokenServersEndInNetworkErrors)
{
    // A copy of the server's session with a one-second idle timeout, so a silent server fails
    // quickly.
    auto quick = std::make_shared<BasicHTTPSession>(*server_->session());
    quick->idleTimeoutSeconds = 1;
    const ORVRegistryClient impatient(server_->origin(), quick);
    // Thirty seconds of silence, a dropped connection, unparseable bytes, and a body shorter than
    // its declared Content-Length must all map to the network case with one message prefix.
    const nlohmann::json replies[] = {
        {{"silence", 30}},
        {{"drop", true}},
        {{"garbage", true}},
        {{"status", 200}, {"body", "{\"items\":[]}"}, {"headers", {{"Content-Length", "400"}}}, {"noLength", true}},
    };
    for (const auto& reply : replies) {
        server_->inject(reply);
        const auto error = failure([&] { impatient.listPackages("", 1, 0); });
        EXPECT_EQ(error.errorCase(), Case::network) << reply.dump() << " " << error.errorDescription();
        EXPECT_EQ(error.errorDescription().rfind("Couldn't reach the ORV Library Registry. ", 0), 0u);
    }
    // The body trickles in slowly, but each gap is shorter than the idle timeout, so the timeout
    // limits idle time and not total time.
    server_->inject({{"status", 200}, {"body", "{\"items\":[]}"}, {"drip", 0.01}});
    EXPECT_TRUE(impatient.listPackages("", 1, 0).items.empty()) << "a slow but steady reply is fine";
}

TEST_P(ClientTest, OperationsRunConcurrentlyOnOneClient)
{
    // Eight threads share one const client, even ones listing and odd ones downloading. Each
    // counts a success only on the right answer, and a thrown error leaves the count short of 8.
    const auto registry = client();
    std::vector<std::thread> threads;
    std::atomic<int> succeeded{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            try {
                if (i % 2 == 0 && registry.listPackages("", 10, 0).items.size() == 2) ++succeeded;
                if (i % 2 == 1 && registry.downloadPackage("math", "1.1.0").data == "PK-math-1.1") ++succeeded;
            } catch (const ORVRegistryError&) {
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(succeeded.load(), 8);
}

TEST_P(ClientTest, OversizedAnswersAreUnreadable)
{
    // One byte more than 16 MiB of generated reply exceeds the limit for answers.
    server_->inject({{"status", 200}, {"generate", 16 * 1024 * 1024 + 1}});
    EXPECT_EQ(failure([&] { client().listPackages("", 1, 0); }).errorDescription(),
              "The Registry response could not be read. The Registry response exceeds the 16 MB limit for answers.");
}

TEST(RegistryClientAddress, RefusesPlainHTTPAwayFromLoopback)
{
    // Plain HTTP to a non-loopback host, other schemes and an unparseable origin must all end in
    // the network case.
    for (const char* origin : {"http://example.com", "ftp://127.0.0.1", "file:///etc", "not a url"}) {
        const ORVRegistryClient client(origin, ORVRegistryClient::sharedSession());
        try {
            client.listPackages("", 1, 0);
            ADD_FAILURE() << origin;
        } catch (const ORVRegistryError& error) {
            EXPECT_EQ(error.errorCase(), Case::network) << origin;
        }
    }
    // The production origin uses HTTPS.
    EXPECT_EQ(ORVRegistryClient::productionBaseURL().rfind("https://", 0), 0u);
}

TEST(RegistryClientTLS, FailsWithoutTheTestCertificateOrForAnotherName)
{
    ModuleTestFolder folder;
    const auto fixture = folder.write("fixture.json", RegistryTesting::fixtureJSON);
    RegistryTesting::Server server(fixture, &RegistryTesting::testCertificate());
    // Taking the origin from its last colon keeps ":" and the port, so the same server can be
    // addressed as localhost.
    const std::string port = server.origin().substr(server.origin().rfind(':'));
    // A fresh session does not trust the test certificate.
    const ORVRegistryClient untrusting(server.origin(), std::make_shared<BasicHTTPSession>());
    // The trusting session must still refuse when the host name is localhost instead of the
    // origin's host.
    const ORVRegistryClient wrongName("https://localhost" + port, server.session());
    for (const auto* client : {&untrusting, &wrongName}) {
        try {
            client->listPackages("", 1, 0);
            ADD_FAILURE() << "the connection was trusted";
        } catch (const ORVRegistryError& error) {
            EXPECT_EQ(error.errorCase(), Case::network) << error.errorDescription();
        }
    }
    // The original origin with the trusting session succeeds, so the two failures above came from
    // trust and naming alone.
    EXPECT_EQ(ORVRegistryClient(server.origin(), server.session()).listPackages("", 1, 0).items.size(), 1u);
}
