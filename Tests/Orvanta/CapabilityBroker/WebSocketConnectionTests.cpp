// The WebSocket operations against a secure echo server on 127.0.0.1 with a throwaway
// certificate.
#include "CapabilityBroker/BrokerErrorTexts.hpp"
#include "CapabilityBroker/ORVBrokerError.hpp"
#include "CapabilityBroker/ORVBrokerHTTPS.hpp"
#include "CapabilityBroker/ORVBrokerWebSocket.hpp"
#include "Foundation/BasicBase64.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Registry/RegistryTestServer.hpp"

#include <gtest/gtest.h>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

namespace Broker = ORVOrvantaOSCapabilityBroker;

// The expected texts are compared whole against ORVBrokerError::what(), so any change of wording
// in the broker must be matched here; the resource-limit text is spelled out in this file instead
// of being taken from BrokerErrorTexts.
const std::string& invalidPayloadText = BrokerErrorTexts::invalidPayload;
const std::string& networkRejectedText = BrokerErrorTexts::networkRejected;
const std::string resourceLimitText = "[ORVOS:resource-limit] The library or host has reached its active WebSocket "
                                      "session limit. Close an existing session before connecting again.";
const std::string& timeoutText = BrokerErrorTexts::timeout;

// Converts between std::string and ORVOSBytes byte for byte, with no encoding step, so UTF-8 text
// passes through unchanged in both directions.
ORVOSBytes bytes(const std::string& text) { return ORVOSBytes(text.begin(), text.end()); }
std::string text(const ORVOSBytes& data) { return std::string(data.begin(), data.end()); }

// Runs body and returns the message of any ORVBrokerError it throws; an empty string means the
// body finished without one, and exceptions of other types still reach the test.
template <class Body> std::string brokerFailure(Body body)
{
    try {
        body();
    } catch (const ORVBrokerError& error) {
        return error.what();
    }
    return {};
}

// Reads the whole file as text through its stream buffer; the server's private key is loaded this
// way.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The function-local statics make the folder and the certificate once per test process and keep
// them for the whole run, so every server and every SetUp share one certificate; the folder is
// made first, so it is destroyed last.
const RegistryTesting::Certificate& certificate()
{
    static ModuleTestFolder folder;
    static const RegistryTesting::Certificate made = RegistryTesting::makeCertificate(folder.root());
    return made;
}

// Echoes every message on a thread of its own; offers the subprotocol "chat.v1".
class SecureEchoServer {
public:
    // The server is created inside a lambda that runs on thread_, where context_ now lives, and
    // BlockingQueuedConnection makes the constructor wait until listen has run and port_ is set,
    // so url() is usable as soon as construction returns.
    SecureEchoServer()
    {
        context_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                // Making context_ the parent puts the server on the worker thread as well.
                server_ = new QWebSocketServer(QStringLiteral("echo"), QWebSocketServer::SecureMode, &context_);
                QSslConfiguration tls;
                tls.setLocalCertificate(QSslCertificate(QByteArray::fromStdString(certificate().pem)));
                // The certificate comes in memory as PEM text, while the key is read from its file
                // and loaded as an elliptic-curve key.
                tls.setPrivateKey(QSslKey(QByteArray::fromStdString(fileText(certificate().key)), QSsl::Ec));
                // The server asks for no client certificate.
                tls.setPeerVerifyMode(QSslSocket::VerifyNone);
                server_->setSslConfiguration(tls);
                server_->setSupportedSubprotocols({QStringLiteral("chat.v1")});
                // The slot takes every pending connection in one call, since several may be queued
                // before the signal is handled.
                QObject::connect(server_, &QWebSocketServer::newConnection, server_, [this] {
                    while (QWebSocket* socket = server_->nextPendingConnection()) {
                        // Each socket is the context object of its own slots, so those connections
                        // end with it; every reply uses the same frame type as the message it
                        // echoes.
                        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                         [socket](const QString& message) { socket->sendTextMessage(message); });
                        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                                         [socket](const QByteArray& message) { socket->sendBinaryMessage(message); });
                    }
                });
                // Port 0 lets the system pick a free port, which is read back right after listen.
                server_->listen(QHostAddress::LocalHost, 0);
                port_ = server_->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    // The server is deleted on its own thread, and the destructor blocks until that is done,
    // before the thread is stopped; in the other order the queued delete would never run.
    ~SecureEchoServer()
    {
        QMetaObject::invokeMethod(
            &context_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    // Uses the numeric loopback address; port_ stays 0 if listen failed.
    std::string url(const std::string& path = "/") const { return "wss://127.0.0.1:" + std::to_string(port_) + path; }

private:
    // context_ is declared after thread_, so it is destroyed before the thread object.
    QThread thread_;
    QObject context_;
    QWebSocketServer* server_ = nullptr;
    quint16 port_ = 0;
};

class WebSocketOperations : public ::testing::Test {
protected:
    // Each test trusts the throwaway certificate as an extra authority and removes it afterwards,
    // so the trust does not carry over into other tests.
    void SetUp() override { Broker::setAdditionalCertificateAuthority(certificate().pem); }
    void TearDown() override { Broker::setAdditionalCertificateAuthority(std::nullopt); }

    // Sends the payload as serialized JSON bytes on behalf of the given library and parses the
    // reply bytes as JSON; failures arrive as ORVBrokerError, not as a reply.
    static nlohmann::json perform(const std::string& operation, const nlohmann::json& payload,
                                  const std::string& nameSpace = "com.example.chat")
    {
        return nlohmann::json::parse(text(Broker::performWebSocket(operation, bytes(payload.dump()), nameSpace)));
    }
    // Opens a session to the echo server offering chat.v1 and returns the identifier from the
    // reply.
    std::string connect(const std::string& nameSpace = "com.example.chat")
    {
        return perform("connect", {{"url", server_.url()}, {"protocols", {"chat.v1"}}, {"timeoutSeconds", 10}},
                       nameSpace)["identifier"];
    }
    // Closes with a one-second timeout and discards the reply.
    static void close(const std::string& identifier, const std::string& nameSpace = "com.example.chat")
    {
        perform("close", {{"identifier", identifier}, {"timeoutSeconds", 1}}, nameSpace);
    }

    // The fixture builds this member before SetUp, so each test gets a fresh server on a new port.
    SecureEchoServer server_;
};

} // namespace

TEST(WebSocketPayloadChecks, URLsAndSubprotocols)
{
    const struct {
        std::string url;
        bool accepted;
    } urls[] = {
        {"wss://example.com/socket", true},
        {"WSS://example.com/", true},
        {"ws://example.com/", false},
        {"https://example.com/", false},
        {"wss://user@example.com/", false},
        {"wss:///path", false},
        {"wss://example.com/" + std::string(2048 - 18, 'a'), true},
        {"wss://example.com/" + std::string(2049 - 18, 'a'), false},
    };
    for (const auto& entry : urls) EXPECT_EQ(Broker::validWSSURL(entry.url).has_value(), entry.accepted) << entry.url;

    // At most eight subprotocols, each from 1 to 128 bytes, with no space or comma in one.
    const struct {
        const char* name;
        std::vector<std::string> protocols;
        bool accepted;
    } protocols[] = {
        {"none", {}, true},
        {"eight", std::vector<std::string>(8, "p"), true},
        {"nine", std::vector<std::string>(9, "p"), false},
        {"128 bytes", {std::string(128, 'p')}, true},
        {"129 bytes", {std::string(129, 'p')}, false},
        {"empty", {""}, false},
        {"space", {"chat v1"}, false},
        {"comma", {"chat,v1"}, false},
    };
    for (const auto& entry : protocols)
        EXPECT_EQ(Broker::validWebSocketProtocols(entry.protocols), entry.accepted) << entry.name;
}

TEST_F(WebSocketOperations, PayloadRulesRefuseWithInvalidPayloadBeforeConnecting)
{
    const struct {
        const char* operation;
        nlohmann::json payload;
    } cases[] = {
        {"connect", {{"url", "ws://127.0.0.1:1/"}, {"protocols", nlohmann::json::array()}, {"timeoutSeconds", 5}}},
        {"connect", {{"url", server_.url()}, {"protocols", {"a b"}}, {"timeoutSeconds", 5}}},
        {"connect", {{"url", server_.url()}, {"protocols", nlohmann::json::array()}, {"timeoutSeconds", 15.5}}},
        {"connect", {{"url", server_.url()}, {"protocols", nlohmann::json::array()}, {"timeoutSeconds", 0.5}}},
        {"send", {{"identifier", "abc"}, {"text", "x"}, {"data", "eA=="}}},
        {"send", {{"identifier", "abc"}}},
        {"receive", {{"identifier", "abc"}, {"timeoutSeconds", 0.9}}},
        {"receive", {{"identifier", "abc"}, {"timeoutSeconds", 30.5}}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(brokerFailure([&] { perform(entry.operation, entry.payload); }), invalidPayloadText)
            << entry.operation << " " << entry.payload.dump();
}

TEST_F(WebSocketOperations, MessagesTravelBothWaysAndCountUTF8Bytes)
{
    const auto session = perform(
        "connect",
        {{"url", "WSS://127.0.0.1:" + server_.url().substr(16)}, {"protocols", {"chat.v1"}}, {"timeoutSeconds", 15}});
    const std::string identifier = session["identifier"];
    // Identifiers are 36 characters, all in lower case.
    EXPECT_EQ(identifier.size(), 36u);
    EXPECT_EQ(identifier, BasicUnicode::lowercased(identifier));
    EXPECT_EQ(session["url"], server_.url());

    // "h", "é", a space and "€" take 1, 2, 1 and 3 bytes in UTF-8, so bytesTransferred is 7, not
    // the 4 characters.
    const auto sent = perform("send", {{"identifier", identifier}, {"text", "h\u00e9 \u20ac"}});
    EXPECT_EQ(sent, nlohmann::json({{"text", "WebSocket message sent."}, {"bytesTransferred", 7}}));
    EXPECT_EQ(perform("receive", {{"identifier", identifier}, {"timeoutSeconds", 10}}),
              nlohmann::json({{"kind", "text"}, {"text", "h\u00e9 \u20ac"}}));

    // The explicit length keeps the zero byte, which the constructor from a C string would stop
    // at; 0xff is never valid UTF-8, so this must go as a binary frame.
    const std::string binary("\x00\x01\xff", 3);
    perform("send", {{"identifier", identifier}, {"data", BasicBase64::encode(binary)}});
    EXPECT_EQ(perform("receive", {{"identifier", identifier}, {"timeoutSeconds", 10}}),
              nlohmann::json({{"kind", "binary"}, {"data", BasicBase64::encode(binary)}}));

    // The largest message goes; one byte more is refused.
    perform("send", {{"identifier", identifier}, {"text", std::string(65536, 'm')}});
    EXPECT_EQ(perform("receive", {{"identifier", identifier}, {"timeoutSeconds", 10}})["text"],
              std::string(65536, 'm'));
    // 65537 bytes is one over the limit that 65536 just met.
    EXPECT_EQ(brokerFailure([&] {
                  perform("send", {{"identifier", identifier}, {"text", std::string(65537, 'm')}});
              }),
              "[ORVOS:payload-too-large] The capability payload exceeds the configured size limit.");

    // A close reports zero bytes transferred.
    EXPECT_EQ(perform("close", {{"identifier", identifier}, {"timeoutSeconds", 1}}),
              nlohmann::json({{"text", "WebSocket connection closed."}, {"bytesTransferred", 0}}));
    // A second close of the same identifier is rejected like an unknown one, so a closed session
    // is forgotten.
    EXPECT_EQ(brokerFailure([&] { close(identifier); }), networkRejectedText);
}

// A receive that times out does not close the session: the echo sent afterwards still arrives on
// it.
TEST_F(WebSocketOperations, AReceiveThatRunsOutLeavesTheConnectionUsable)
{
    const std::string identifier = connect();
    EXPECT_EQ(brokerFailure([&] {
                  perform("receive", {{"identifier", identifier}, {"timeoutSeconds", 1}});
              }),
              timeoutText);
    perform("send", {{"identifier", identifier}, {"text", "late"}});
    EXPECT_EQ(perform("receive", {{"identifier", identifier}, {"timeoutSeconds", 10}}),
              nlohmann::json({{"kind", "text"}, {"text", "late"}}));
    close(identifier);
}

// A stranger gets the same network-rejected text for all three operations as an unknown identifier
// gets, and the owner's session keeps working afterwards.
TEST_F(WebSocketOperations, AnotherLibraryCannotUseTheConnection)
{
    const std::string identifier = connect("com.example.owner");
    const struct {
        const char* operation;
        nlohmann::json payload;
    } cases[] = {
        {"send", {{"identifier", identifier}, {"text", "x"}}},
        {"receive", {{"identifier", identifier}, {"timeoutSeconds", 1}}},
        {"close", {{"identifier", identifier}, {"timeoutSeconds", 1}}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(brokerFailure([&] { perform(entry.operation, entry.payload, "com.example.stranger"); }),
                  networkRejectedText)
            << entry.operation;
    // Untouched: the owner, in any letter case, still talks over it.
    perform("send", {{"identifier", identifier}, {"text", "mine"}}, "COM.Example.Owner");
    EXPECT_EQ(perform("receive", {{"identifier", identifier}, {"timeoutSeconds", 10}}, "com.example.owner")["text"],
              "mine");
    close(identifier, "com.example.owner");
}

// Library names are compared ignoring letter case: eight sessions under two spellings fill one
// quota of eight, and a ninth under a third spelling is refused.
TEST_F(WebSocketOperations, EightConnectionsPerLibraryIgnoringLetterCase)
{
    std::vector<std::string> open;
    for (int index = 0; index < 8; ++index)
        open.push_back(connect(index % 2 ? "com.example.many" : "COM.EXAMPLE.MANY"));
    EXPECT_EQ(brokerFailure([&] { connect("Com.Example.Many"); }), resourceLimitText);
    // Another library is not held back.
    const std::string other = connect("com.example.other");
    close(other, "com.example.other");

    // Closing a session frees its slot at once, so a new connect succeeds.
    close(open.back(), "com.example.many");
    open.pop_back();
    open.push_back(connect("com.example.many"));
    for (const auto& identifier : open) close(identifier, "com.example.many");
}

// Eight libraries with eight sessions each reach a host-wide cap of 64, so a library with none of
// its own is refused until one session anywhere is closed.
TEST_F(WebSocketOperations, SixtyFourConnectionsInAll)
{
    std::vector<std::pair<std::string, std::string>> open;
    for (int library = 0; library < 8; ++library) {
        const std::string nameSpace = "com.example.library" + std::to_string(library);
        for (int index = 0; index < 8; ++index) open.emplace_back(connect(nameSpace), nameSpace);
    }
    EXPECT_EQ(brokerFailure([&] { connect("com.example.ninth"); }), resourceLimitText);
    close(open.back().first, open.back().second);
    open.pop_back();
    open.emplace_back(connect("com.example.ninth"), "com.example.ninth");
    for (const auto& [identifier, nameSpace] : open) close(identifier, nameSpace);
}

TEST_F(WebSocketOperations, HandshakeRedirectsAndUntrustedServersAreRejected)
{
    ModuleTestFolder folder;
    // An HTTPS fixture server using the same throwaway certificate answers with a 302 that points
    // at the echo server.
    RegistryTesting::Server https(folder.write("fixture.json", "{}"), &certificate());
    https.inject({{"status", 302}, {"headers", {{"Location", server_.url()}}}});
    // origin() begins with "https"; dropping those five characters and adding "wss" aims the
    // handshake at the fixture, and the redirect it returns is refused rather than followed.
    const std::string redirecting = "wss" + https.origin().substr(5) + "/socket";
    EXPECT_EQ(
        brokerFailure([&] {
            perform("connect", {{"url", redirecting}, {"protocols", nlohmann::json::array()}, {"timeoutSeconds", 10}});
        }),
        networkRejectedText);

    // Without the extra authority the throwaway certificate is not trusted, so the handshake
    // fails.
    Broker::setAdditionalCertificateAuthority(std::nullopt);
    EXPECT_EQ(brokerFailure([&] { connect(); }), networkRejectedText);
    // Failed openings hold no reservation: a full set of eight still opens.
    Broker::setAdditionalCertificateAuthority(certificate().pem);
    std::vector<std::string> open;
    for (int index = 0; index < 8; ++index) open.push_back(connect());
    for (const auto& identifier : open) close(identifier);
}
