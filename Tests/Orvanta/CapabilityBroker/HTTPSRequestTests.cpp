// The HTTPS operations against a TLS server on 127.0.0.1 with a throwaway certificate.
#include "Capabilities/ORVOSFileRecords.hpp"
#include "CapabilityBroker/BrokerErrorTexts.hpp"
#include "CapabilityBroker/ORVBrokerError.hpp"
#include "CapabilityBroker/ORVBrokerHTTPS.hpp"
#include "Foundation/BasicBase64.hpp"
#include "Registry/RegistryTestServer.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace {

using Case = ORVBrokerError::Case;
namespace Broker = ORVOrvantaOSCapabilityBroker;

const std::string& invalidPayloadText = BrokerErrorTexts::invalidPayload;
const std::string& networkRejectedText = BrokerErrorTexts::networkRejected;
const std::string redirectText = "[ORVOS:network-rejected] The HTTPS server redirected the request. Redirects are "
                                 "disabled because consent applies to one exact destination.";
const std::string tooLargeText = "[ORVOS:payload-too-large] The capability payload exceeds the configured size limit.";
const std::string invalidURLText = "[ORVOS:invalid-payload] The network capability accepts HTTPS URLs only.";
const std::string& timeoutText = BrokerErrorTexts::timeout;

ORVOSBytes bytes(const std::string& text) { return ORVOSBytes(text.begin(), text.end()); }
std::string text(const ORVOSBytes& data) { return std::string(data.begin(), data.end()); }
std::string fromBase64(const std::string& encoded) { return text(BasicBase64::decode(encoded).value_or(ORVOSBytes())); }

// The description of the broker error that `body` throws, or "" when it throws none.
template <class Body> std::string brokerFailure(Body body)
{
    try {
        body();
    } catch (const ORVBrokerError& error) {
        return error.what();
    }
    return {};
}

nlohmann::json requestPayload(const std::string& url)
{
    return {{"url", url}, {"method", "GET"}, {"headers", nlohmann::json::object()}, {"timeoutSeconds", 10}};
}

class HTTPSOperations : public ::testing::Test {
protected:
    static const RegistryTesting::Certificate& certificate()
    {
        static ModuleTestFolder folder;
        static const RegistryTesting::Certificate made = RegistryTesting::makeCertificate(folder.root());
        return made;
    }

    void SetUp() override
    {
        const auto fixture = folder_.write("fixture.json", "{}");
        server_ = std::make_unique<RegistryTesting::Server>(fixture, &certificate());
        ASSERT_FALSE(server_->origin().empty());
        Broker::setAdditionalCertificateAuthority(certificate().pem);
    }
    void TearDown() override { Broker::setAdditionalCertificateAuthority(std::nullopt); }

    ORVOSBytes perform(const std::string& operation, const nlohmann::json& payload)
    {
        return Broker::performHTTPS(operation, bytes(payload.dump()), "com.example.lib");
    }
    std::string url(const std::string& path) const { return server_->origin() + path; }
    nlohmann::json lastRequest() const { return server_->requests().back(); }
    static std::optional<std::string> header(const nlohmann::json& request, const std::string& name)
    {
        for (const auto& pair : request["headers"])
            if (strcasecmp(pair[0].get<std::string>().c_str(), name.c_str()) == 0) return pair[1].get<std::string>();
        return std::nullopt;
    }

    ModuleTestFolder folder_;
    std::unique_ptr<RegistryTesting::Server> server_;
};

} // namespace

TEST(HTTPSPayloadChecks, URLsAreHTTPSWithHostAndWithoutCredentials)
{
    const std::string longPath = "https://example.com/" + std::string(2048 - 20, 'a');
    const struct {
        std::string url;
        bool accepted;
    } cases[] = {
        {"https://example.com/a?b=c", true},
        {"HTTPS://example.com/", true},
        {longPath, true},
        {longPath + "a", false},
        {"http://example.com/", false},
        {"ftp://example.com/", false},
        {"https://user@example.com/", false},
        {"https://user:secret@example.com/", false},
        {"https:///no-host", false},
        {"example.com/path", false},
        {"https://exa mple.com/", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Broker::validHTTPSURL(entry.url).has_value(), entry.accepted) << entry.url;
}

TEST(HTTPSPayloadChecks, RequestPayloadRulesRefuseWithInvalidPayload)
{
    const auto base = requestPayload("https://example.com/");
    const auto with = [&](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json payload = base;
        change(payload);
        return payload;
    };
    const auto headers = [](int count, std::size_t valueBytes) {
        nlohmann::json map = nlohmann::json::object();
        for (int index = 0; index < count; ++index) map["X-H" + std::to_string(index)] = std::string(valueBytes, 'v');
        return map;
    };
    const struct {
        const char* name;
        nlohmann::json payload;
        bool accepted;
    } cases[] = {
        {"plain", base, true},
        {"every method", with([](auto& p) { p["method"] = "OPTIONS"; }), true},
        {"lower-case method", with([](auto& p) { p["method"] = "get"; }), false},
        {"unknown method", with([](auto& p) { p["method"] = "CONNECT"; }), false},
        {"time-out 1", with([](auto& p) { p["timeoutSeconds"] = 1; }), true},
        {"time-out 30", with([](auto& p) { p["timeoutSeconds"] = 30; }), true},
        {"time-out 0.9", with([](auto& p) { p["timeoutSeconds"] = 0.9; }), false},
        {"time-out 30.5", with([](auto& p) { p["timeoutSeconds"] = 30.5; }), false},
        {"body 512 KiB", with([](auto& p) { p["body"] = BasicBase64::encode(std::string(524288, 'b')); }), true},
        {"body over 512 KiB", with([](auto& p) { p["body"] = BasicBase64::encode(std::string(524289, 'b')); }), false},
        {"16 headers", with([&](auto& p) { p["headers"] = headers(16, 10); }), true},
        {"17 headers", with([&](auto& p) { p["headers"] = headers(17, 10); }), false},
        {"header total over 16 KiB", with([&](auto& p) { p["headers"] = headers(4, 4096); }), false},
        {"header value over 4 KiB", with([&](auto& p) { p["headers"] = headers(1, 4097); }), false},
        {"header name of token symbols", with([](auto& p) {
             p["headers"] = {{"X-a!#$%&'*+.^_`|~9", "v"}};
         }),
         true},
        {"header name with a space", with([](auto& p) {
             p["headers"] = {{"X Name", "v"}};
         }),
         false},
        {"header name with a colon", with([](auto& p) {
             p["headers"] = {{"X:Name", "v"}};
         }),
         false},
        {"header name of 129 bytes", with([](auto& p) {
             p["headers"] = {{std::string(129, 'n'), "v"}};
         }),
         false},
        {"refused header in capitals", with([](auto& p) {
             p["headers"] = {{"Cookie", "a=b"}};
         }),
         false},
        {"refused host header", with([](auto& p) {
             p["headers"] = {{"HOST", "elsewhere"}};
         }),
         false},
        {"header value with a line feed", with([](auto& p) {
             p["headers"] = {{"X-A", "a\nInjected: b"}};
         }),
         false},
        {"header value with a carriage return", with([](auto& p) {
             p["headers"] = {{"X-A", "a\rb"}};
         }),
         false},
        {"http URL", requestPayload("http://example.com/"), false},
    };
    for (const auto& entry : cases) {
        const std::string failure = brokerFailure([&] { Broker::decodeHTTPRequest(bytes(entry.payload.dump())); });
        EXPECT_EQ(failure, entry.accepted ? "" : invalidPayloadText) << entry.name;
    }
    EXPECT_THROW(Broker::decodeHTTPRequest(bytes(R"({"url":"https://example.com/","method":"GET"})")),
                 ORVOSDecodingError);
}

TEST(HTTPSPayloadChecks, ContentTypesArePrintableASCIIWithASlash)
{
    const struct {
        std::string type;
        bool accepted;
    } cases[] = {
        {"text/plain; charset=utf-8", true},
        {"a/" + std::string(126, 'b'), true},
        {"a/" + std::string(127, 'b'), false},
        {"", false},
        {"textplain", false},
        {"text/plain\r\nX: y", false},
        {"text/pl\u00e4in", false},
        {"text/\x7f", false},
    };
    for (const auto& entry : cases) EXPECT_EQ(Broker::isValidContentType(entry.type), entry.accepted) << entry.type;
}

TEST_F(HTTPSOperations, GetSendsOneBareRequestAndRepliesTheTextWithInvalidBytesReplaced)
{
    server_->inject({{"bodyBase64", BasicBase64::encode(std::string("caf\xc3\xa9 \xff!"))},
                     {"headers", {{"Set-Cookie", "session=1"}}}});
    const ORVOSBytes reply = perform("get", {{"url", url("/page?q=1")}});
    EXPECT_EQ(text(reply), "{\"text\":\"caf\xc3\xa9 \xef\xbf\xbd!\"}");

    // A second request carries no cookie from the first answer.
    server_->inject({{"body", "again"}});
    EXPECT_EQ(text(perform("get", {{"url", url("/second")}})), R"({"text":"again"})");
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["method"], "GET");
    EXPECT_EQ(requests[0]["target"], "/page?q=1");
    EXPECT_EQ(header(requests[0], "User-Agent"), "Orvanta-OSSDK/1.0.0");
    EXPECT_EQ(header(requests[0], "Content-Type"), std::nullopt);
    EXPECT_EQ(header(requests[1], "Cookie"), std::nullopt);
}

TEST_F(HTTPSOperations, GetAndPostRefuseFailuresRedirectsAndOversizedAnswers)
{
    const struct {
        const char* name;
        nlohmann::json reply;
        std::string failure;
    } cases[] = {
        {"not found", {{"status", 404}, {"body", "missing"}}, networkRejectedText},
        {"server error", {{"status", 500}}, networkRejectedText},
        {"redirect", {{"status", 302}, {"headers", {{"Location", "https://127.0.0.1:1/elsewhere"}}}}, redirectText},
        {"permanent redirect", {{"status", 308}, {"headers", {{"Location", "/elsewhere"}}}}, redirectText},
        {"exactly 1 MiB", {{"generate", 1048576}}, ""},
        {"announced over 1 MiB", {{"generate", 1048577}}, tooLargeText},
        {"unannounced over 1 MiB", {{"generate", 1048577}, {"noLength", true}}, tooLargeText},
    };
    for (const char* operation : {"get", "post"}) {
        for (const auto& entry : cases) {
            server_->inject(entry.reply);
            nlohmann::json payload = {{"url", url("/x")}};
            if (std::string(operation) == "post") {
                payload["body"] = "";
                payload["contentType"] = "text/plain";
            }
            EXPECT_EQ(brokerFailure([&] { perform(operation, payload); }), entry.failure)
                << operation << " " << entry.name;
        }
    }
}

TEST_F(HTTPSOperations, GetRefusesURLsThatAreNotHTTPS)
{
    for (const std::string bad : {"http://127.0.0.1/", "https://user@127.0.0.1/", "file:///etc/passwd"})
        EXPECT_EQ(brokerFailure([&] { perform("get", {{"url", bad}}); }), invalidURLText) << bad;
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(HTTPSOperations, PostSendsTheBodyWithItsContentType)
{
    server_->inject({{"status", 201}, {"body", "created"}});
    const ORVOSBytes reply = perform("post",
                                     {{"url", url("/items")},
                                      {"body", BasicBase64::encode(std::string("{\"a\":1}"))},
                                      {"contentType", "application/json"}});
    EXPECT_EQ(text(reply), R"({"text":"created"})");
    const auto request = lastRequest();
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(fromBase64(request["bodyBase64"].get<std::string>()), std::string("{\"a\":1}"));
    EXPECT_EQ(header(request, "Content-Type"), "application/json");
    EXPECT_EQ(header(request, "User-Agent"), "Orvanta-OSSDK/1.0.0");

    const struct {
        const char* name;
        nlohmann::json payload;
    } refused[] = {
        {"content type with a line break",
         {{"url", url("/items")}, {"body", ""}, {"contentType", "text/plain\nX-Injected: 1"}}},
        {"body over 512 KiB",
         {{"url", url("/items")}, {"body", BasicBase64::encode(std::string(524289, 'b'))}, {"contentType", "a/b"}}},
        {"http URL", {{"url", "http://127.0.0.1/"}, {"body", ""}, {"contentType", "a/b"}}},
    };
    for (const auto& entry : refused)
        EXPECT_EQ(brokerFailure([&] { perform("post", entry.payload); }), invalidPayloadText) << entry.name;
    EXPECT_EQ(server_->requests().size(), 1u);
}

TEST_F(HTTPSOperations, RequestSendsHeadersAsGivenAndRepliesStatusAndSafeHeaders)
{
    server_->inject({{"status", 503},
                     {"body", "busy"},
                     {"headers",
                      {{"Content-Type", "text/plain"},
                       {"ETag", std::string(600, 'e')},
                       {"Retry-After", "120"},
                       {"Set-Cookie", "a=b"},
                       {"X-Secret", "hidden"}}}});
    nlohmann::json payload = requestPayload(url("/api/item?id=7"));
    payload["method"] = "PATCH";
    payload["headers"] = {{"X-Trace", "abc"}, {"authorization", "Bearer t"}};
    payload["body"] = BasicBase64::encode(std::string("patch"));
    const auto reply = nlohmann::json::parse(text(perform("request", payload)));

    EXPECT_EQ(reply["url"], url("/api/item?id=7"));
    EXPECT_EQ(reply["statusCode"], 503);
    EXPECT_EQ(fromBase64(reply["body"].get<std::string>()), std::string("busy"));
    const nlohmann::json expectedHeaders = {{"content-type", "text/plain"},
                                            {"content-length", "4"},
                                            {"etag", std::string(512, 'e')},
                                            {"retry-after", "120"}};
    EXPECT_EQ(reply["headers"], expectedHeaders);

    const auto request = lastRequest();
    EXPECT_EQ(request["method"], "PATCH");
    EXPECT_EQ(header(request, "X-Trace"), "abc");
    EXPECT_EQ(header(request, "authorization"), "Bearer t");
    EXPECT_EQ(header(request, "User-Agent"), std::nullopt);
    EXPECT_EQ(header(request, "Content-Type"), std::nullopt);
    EXPECT_EQ(fromBase64(request["bodyBase64"].get<std::string>()), std::string("patch"));
}

TEST_F(HTTPSOperations, RequestRefusesRedirectsAndOversizedAnswers)
{
    server_->inject({{"status", 301}, {"headers", {{"Location", "https://example.com/"}}}});
    EXPECT_EQ(brokerFailure([&] { perform("request", requestPayload(url("/moved"))); }), redirectText);
    server_->inject({{"status", 404}, {"generate", 1048577}});
    EXPECT_EQ(brokerFailure([&] { perform("request", requestPayload(url("/big"))); }), tooLargeText);
    // A status-3xx answer without a place to go is an ordinary answer.
    server_->inject({{"status", 304}});
    const auto reply = nlohmann::json::parse(text(perform("request", requestPayload(url("/cached")))));
    EXPECT_EQ(reply["statusCode"], 304);
}

TEST_F(HTTPSOperations, HeadRequestRepliesTheHeadersWithoutABody)
{
    server_->inject({{"body", "not sent"}, {"headers", {{"Content-Type", "text/plain"}}}});
    nlohmann::json payload = requestPayload(url("/head"));
    payload["method"] = "HEAD";
    const auto reply = nlohmann::json::parse(text(perform("request", payload)));
    EXPECT_EQ(reply["statusCode"], 200);
    EXPECT_EQ(reply["body"], "");
    EXPECT_EQ(reply["headers"], nlohmann::json({{"content-type", "text/plain"}, {"content-length", "8"}}));
    EXPECT_EQ(lastRequest()["method"], "HEAD");
}

TEST_F(HTTPSOperations, RequestThatIsNeverAnsweredTimesOut)
{
    server_->inject({{"silence", 20}});
    nlohmann::json payload = requestPayload(url("/slow"));
    payload["timeoutSeconds"] = 1;
    EXPECT_EQ(brokerFailure([&] { perform("request", payload); }), timeoutText);
}

TEST_F(HTTPSOperations, UntrustedCertificateFailsWithTheTransferError)
{
    Broker::setAdditionalCertificateAuthority(std::nullopt);
    try {
        perform("get", {{"url", url("/")}});
        ADD_FAILURE() << "the connection was trusted";
    } catch (const BasicHTTPTransferError& error) {
        EXPECT_EQ(error.kind, BasicHTTPTransferError::Kind::transport);
    }
    EXPECT_TRUE(server_->requests().empty());
}
