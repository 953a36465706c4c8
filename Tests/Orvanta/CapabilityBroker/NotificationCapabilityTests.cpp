// Local notifications: the identifier rules, the payload checks before consent, and posting
// through a test notification service on a private session bus.
#include "Capabilities/ORVOSNotificationRecords.hpp"
#include "CapabilityBroker/NotificationTestServer.hpp"
#include "CapabilityBroker/ORVBrokerError.hpp"
#include "CapabilityBroker/ORVNotificationCapability.hpp"

#include <QDBusConnection>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

namespace {

using namespace ORVOrvantaOSCapabilityBroker;

// The exact text that every rejected pre-consent check is expected to throw; cases compare
// `what()` against it character for character.
const std::string invalidPayload =
    "[ORVOS:invalid-payload] The capability payload is malformed or exceeds the operation-specific limit.";

// Copies one char per byte, so UTF-8 text becomes its encoded bytes unchanged; `text` below is the
// inverse.
std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }
std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
// Produces the bytes the broker would receive for a record, so the cases exercise the real wire
// decoding.
template <class Record> std::vector<std::uint8_t> payload(const Record& record) { return ORVOSWire::encode(record); }

// Turns a request into one comparable string: the `what()` of any `std::exception` it throws, or
// "no error" when it returns. Exceptions of other types are not caught here.
std::string outcome(const std::function<void()>& request)
{
    try {
        request();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// Runs only the check made before consent. The namespace defaults to "Weather", so identifiers in
// the cases must start with "orv-weather-".
std::string checked(const std::string& operation, const std::vector<std::uint8_t>& request,
                    const std::string& nameSpace = "Weather")
{
    return outcome([&] { checkNotificationPayload(operation, request, nameSpace); });
}

// Performs on another thread, as the router does, while the GUI thread serves the bus.
std::string performFromRouter(const std::string& operation, const std::vector<std::uint8_t>& request,
                              const std::string& nameSpace = "Weather")
{
    // `std::launch::async` forces a separate thread. The lambda captures by value, and a failure
    // is prefixed with "error: " so a reply cannot be mistaken for a failure.
    auto reply = std::async(std::launch::async, [=] {
        try {
            return text(performNotification(operation, request, nameSpace));
        } catch (const std::exception& error) {
            return std::string("error: ") + error.what();
        }
    });
    // `qWaitFor` keeps the calling thread's event loop running until the future is ready or 60 s
    // pass. The test server on this thread can then answer the bus calls made by the worker.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000));
    return reply.get();
}

// A schedule record titled "Rain" with the body "Take an umbrella.". Leaving the identifier empty
// makes the broker choose one.
ORVOSCapabilityNotificationSchedulePayload scheduled(double delay, std::optional<std::string> identifier = {})
{
    return {std::move(identifier), "Rain", "Take an umbrella.", delay};
}

} // namespace

// From the cases, the prefix is "orv-" plus the lowercased namespace and a trailing "-". Letters
// (including non-ASCII ones), digits, '.', '_' and '-' are kept. Spaces and symbols such as '!',
// '/' and '$' are dropped, and the result is cut to 48 kept characters. An empty namespace gives
// "orv--".
TEST(NotificationIdentifiers, ThePrefixKeepsTheNamespacesOwnCharacters)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Weather_Tools", "orv-weather_tools-"},
        {"io.example.Clock-2", "orv-io.example.clock-2-"},
        {"Ünïcode Näme!/$", "orv-ünïcodenäme-"},
        {"", "orv--"},
        {std::string(60, 'A'), "orv-" + std::string(48, 'a') + "-"},
        // Removed characters do not count towards the 48.
        {std::string(50, ' ') + std::string(50, 'b'), "orv-" + std::string(48, 'b') + "-"},
    };
    for (const auto& [nameSpace, prefix] : cases)
        EXPECT_EQ(notificationNamespacePrefix(nameSpace), prefix) << nameSpace;

    // Namespaces that agree in their first 48 kept characters share one prefix.
    const std::string common(48, 'c');
    // Both namespaces reduce to 48 'c' characters. An identifier built from the first namespace's
    // prefix is therefore accepted for the second.
    EXPECT_TRUE(isNotificationIdentifier(notificationNamespacePrefix(common + "one") + "x", common + "two"));
}

// An identifier must start with the namespace's exact lowercase prefix and hold only plain ASCII
// without spaces. It may be at most 160 bytes in all, and the prefix alone is accepted.
TEST(NotificationIdentifiers, OnlyPlainASCIIWithTheLibrarysPrefix)
{
    const std::string prefix = "orv-weather-";
    const struct {
        std::string identifier;
        bool accepted;
    } cases[] = {
        {prefix + "morning.alarm_1", true},
        {prefix, true},
        {prefix + std::string(160 - prefix.size(), 'x'), true},
        {prefix + std::string(161 - prefix.size(), 'x'), false},
        {prefix + "two words", false},
        {prefix + "é", false},
        {"orv-clock-alarm", false},
        {"ORV-WEATHER-alarm", false},
        {"", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(isNotificationIdentifier(entry.identifier, "Weather"), entry.accepted) << entry.identifier;
}

// From the cases: a show title may be up to 512 bytes and a body up to 4096. A schedule delay must
// lie between 1 and 604800 seconds (one week). An update delay may be 0 but not negative or over a
// week. Any given identifier must belong to the caller's namespace. A schedule's empty title is
// rejected here, while a show's empty title is not. JSON that decodes to the wrong record, and
// operations outside the set, fail too.
TEST(NotificationPayloads, AreCheckedBeforeConsent)
{
    const std::string mine = "orv-weather-alarm", theirs = "orv-clock-alarm";
    const struct {
        std::string operation;
        std::vector<std::uint8_t> request;
        std::string expected;
    } cases[] = {
        {"show", payload(ORVOSCapabilityNotificationPayload{std::string(512, 't'), std::string(4096, 'b')}),
         "no error"},
        {"show", payload(ORVOSCapabilityNotificationPayload{std::string(513, 't'), ""}), invalidPayload},
        {"show", payload(ORVOSCapabilityNotificationPayload{"T", std::string(4097, 'b')}), invalidPayload},
        // An empty title reaches the prompt and fails after it.
        {"show", payload(ORVOSCapabilityNotificationPayload{"", ""}), "no error"},
        {"show", bytes(R"({"title":"T"})"), invalidPayload},
        {"schedule", payload(scheduled(1)), "no error"},
        {"schedule", payload(scheduled(604800)), "no error"},
        {"schedule", payload(scheduled(0.5)), invalidPayload},
        {"schedule", payload(scheduled(604801)), invalidPayload},
        {"schedule", payload(scheduled(30, mine)), "no error"},
        {"schedule", payload(scheduled(30, theirs)), invalidPayload},
        {"schedule", payload(scheduled(30, mine + " x")), invalidPayload},
        {"schedule", payload(scheduled(30, mine + std::string(161 - mine.size(), 'x'))), invalidPayload},
        {"schedule", payload(ORVOSCapabilityNotificationSchedulePayload{std::nullopt, "", "b", 30}), invalidPayload},
        {"update", payload(ORVOSCapabilityNotificationUpdatePayload{mine, "T", "", std::nullopt}), "no error"},
        {"update", payload(ORVOSCapabilityNotificationUpdatePayload{mine, "T", "", 0.0}), "no error"},
        {"update", payload(ORVOSCapabilityNotificationUpdatePayload{mine, "T", "", -1.0}), invalidPayload},
        {"update", payload(ORVOSCapabilityNotificationUpdatePayload{mine, "T", "", 604800.5}), invalidPayload},
        {"update", payload(ORVOSCapabilityNotificationUpdatePayload{theirs, "T", "", std::nullopt}), invalidPayload},
        {"dismiss", payload(ORVOSCapabilityIdentifierPayload{mine}), "no error"},
        {"dismiss", payload(ORVOSCapabilityIdentifierPayload{theirs}), invalidPayload},
        {"dismiss", bytes("[]"), invalidPayload},
        {"withdraw",
         {},
         "[ORVOS:unsupported-operation] Unsupported capability operation: notifications.local/withdraw."},
    };
    // On failure, the operation and the first 80 bytes of the request are printed to identify the
    // case.
    for (const auto& entry : cases)
        EXPECT_EQ(checked(entry.operation, entry.request), entry.expected)
            << entry.operation << " " << text(entry.request).substr(0, 80);
}

// The empty title that passed the check above makes `performNotification` throw this
// payload-too-large error.
TEST(NotificationPayloads, AnEmptyTitleFailsAfterConsentWithoutPosting)
{
    EXPECT_EQ(outcome([] {
                  performNotification("show", payload(ORVOSCapabilityNotificationPayload{"", "b"}), "W");
              }),
              "[ORVOS:payload-too-large] The capability payload exceeds the configured size limit.");
}

TEST(NotificationService, PostsReplacesSchedulesAndWithdraws)
{
    // The test runs only when `ORV_PRIVATE_SESSION_BUS` is set and a session bus is connected, so
    // it cannot post to a real desktop's notification service.
    if (!std::getenv("ORV_PRIVATE_SESSION_BUS") || !QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a private session bus (run through dbus-run-session)";

    // No notification service on the bus yet: the permission is not there.
    EXPECT_EQ(performFromRouter("show", payload(ORVOSCapabilityNotificationPayload{"Rain", ""})),
              "error: [ORVOS:permission-denied] Linux notification permission was not granted.");

    // The server claims `org.freedesktop.Notifications` only from here on. That is why the show
    // above was refused.
    NotificationTestServer server;
    ASSERT_TRUE(server.start());

    const std::string shown = performFromRouter("show", payload(ORVOSCapabilityNotificationPayload{"Rain", "Soon."}));
    // A generated identifier is the namespace prefix followed by a lowercase UUID in 8-4-4-4-12
    // hex groups. Capture group 1 holds the whole identifier, which the following steps reuse.
    const char* expected = R"re(^\{"text":"Notification submitted to Linux\.","identifier":")re"
                           R"re((orv-weather-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}))re"
                           R"re(","scheduled":false\}$)re";
    const QRegularExpression shape(QString::fromUtf8(expected));
    const auto match = shape.match(QString::fromStdString(shown));
    ASSERT_TRUE(match.hasMatch()) << shown;
    const std::string identifier = match.captured(1).toStdString();
    // `posted` is filled by the server's slot on this thread. The event loop run inside
    // `performFromRouter` is what delivered the call before this read.
    ASSERT_EQ(server.posted.size(), 1u);
    EXPECT_EQ(server.posted[0].summary, QStringLiteral("Rain"));
    EXPECT_EQ(server.posted[0].body, QStringLiteral("Soon."));

    // Update at once: the old one is withdrawn and the new one posted under the same identifier.
    EXPECT_EQ(performFromRouter("update",
                                payload(ORVOSCapabilityNotificationUpdatePayload{identifier, "Storm", "Now.", 0.0})),
              R"({"text":"Notification updated.","identifier":")" + identifier + R"(","scheduled":false})");
    // An update with delay 0 closes the earlier notification's number and posts anew. The reply
    // keeps the identifier from the first show.
    ASSERT_EQ(server.posted.size(), 2u);
    EXPECT_EQ(server.posted[1].summary, QStringLiteral("Storm"));
    EXPECT_EQ(server.closed, std::vector<uint>{server.posted[0].number});

    EXPECT_EQ(performFromRouter("dismiss", payload(ORVOSCapabilityIdentifierPayload{identifier})),
              R"({"text":"Notification dismissed."})");
    // The dismissal closes the number returned for the updated post, after the first one.
    EXPECT_EQ(server.closed, (std::vector<uint>{server.posted[0].number, server.posted[1].number}));

    // Never used: still answered, nothing closed.
    EXPECT_EQ(performFromRouter("dismiss", payload(ORVOSCapabilityIdentifierPayload{"orv-weather-never"})),
              R"({"text":"Notification dismissed."})");
    // An identifier with no posted notification still gets the normal reply, but no
    // `CloseNotification` call reaches the server.
    EXPECT_EQ(server.closed.size(), 2u);

    // Scheduled under a chosen identifier: posted once the delay has passed.
    EXPECT_EQ(performFromRouter("schedule", payload(scheduled(1, "orv-weather-later"))),
              R"({"text":"Notification scheduled.","identifier":"orv-weather-later","scheduled":true})");
    // When the reply arrives, nothing new has been posted yet; `"scheduled":true` means the 1 s
    // delay is still running.
    EXPECT_EQ(server.posted.size(), 2u);
    // Runs events for up to 30 s so the delayed post can reach the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.posted.size() == 3; }, 30000));
    EXPECT_EQ(server.posted[2].summary, QStringLiteral("Rain"));

    // Dismissed while still waiting: never posted.
    EXPECT_EQ(performFromRouter(
                  "update", payload(ORVOSCapabilityNotificationUpdatePayload{"orv-weather-held", "Held", "", 30.0})),
              R"({"text":"Notification updated.","identifier":"orv-weather-held","scheduled":true})");
    // The reply is not checked; only the absence of a post afterwards is.
    performFromRouter("dismiss", payload(ORVOSCapabilityIdentifierPayload{"orv-weather-held"}));
    // 200 ms of events is far less than the 30 s delay. The check therefore shows that the
    // dismissal caused no immediate post; it does not wait out the delay.
    QTest::qWait(200);
    EXPECT_EQ(server.posted.size(), 3u);
}
