/*
 * Drives the "system" linked extension provider against a scripted application instead of a real
 * one. SystemFixture runs each provider invoke inside ORVOSCapabilityRuntime::withRequestHandler.
 * Its handler records the capability, operation and payload of every request, then answers with a
 * canned reply or throws. The result is folded into one comparable string. Table-driven tests
 * check which request each member sends and how replies become BASIC values, that bad arguments
 * fail before anything leaves the provider, size limits at their exact edges, and the per-provider
 * WebSocket session table. SystemOSSDKArguments is also tested directly for how its optional
 * readers convert values.
 */
#include <gtest/gtest.h>

#include "Foundation/BasicBase64.hpp"
#include "LinkedExtensions/LinkedExtensionRegistry.hpp"
#include "LinkedExtensions/System/SystemOSSDKArguments.hpp"
#include "LinkedExtensions/System/SystemOSSDKProvider.hpp"
#include "ORVOSCapabilityCatalog.hpp"
#include "ORVOSCapabilityRuntime.hpp"

namespace {

using Value = BasicRuntimeValue;

// The fixture declares this whole set by default, so an undeclared-capability refusal only appears
// where a test narrows declared.
const std::set<std::string> everyCapability = {"files.user-selected", "files.bookmarks",     "network.https",
                                               "network.websocket",   "notifications.local", "system.info",
                                               "system.power",        "system.display",      "clipboard.text",
                                               "applications.open",   "sharing.sheet",       "audio.system",
                                               "native-ui.alert",     "native-ui.confirm",   "native-ui.window",
                                               "native-ui.sheet",     "native-ui.menu",      "native-ui.context-menu",
                                               "native-ui.dialog",    "native-ui.progress",  "devices.game-controller",
                                               "devices.usb",         "devices.bluetooth",   "devices.camera",
                                               "audio.media"};

// One captured request. The payload bytes are turned into a std::string so they can be compared
// with expected JSON text.
struct Request {
    std::string capability;
    std::string operation;
    std::string payload;
};

// A System provider whose requests reach a scripted application: every request is recorded and
// answered with `reply` (an exception when the reply starts with "!").
struct SystemFixture {
    // Each fixture makes its own provider through the registry. WebSocket sessions opened in one
    // fixture are therefore invisible to another.
    std::shared_ptr<BasicLibraryRuntimeProvider> provider = LinkedExtensionRegistry::make("system");
    std::vector<Request> requests;
    std::string reply = R"({"text":"done"})";
    // Handed to withRequestHandler as the declared capability set. Narrowing it makes the SDK
    // refuse the request before the handler runs.
    std::set<std::string> declared = everyCapability;

    // "ok:<text form>", "null", "none" or "fail:<message>".
    std::string call(const std::string& member, const std::vector<Value>& arguments = {})
    {
        // Captures this, so requests and reply are read when each request arrives. Changing reply
        // between calls changes only later answers.
        const auto handler = [this](const std::string& capability, const std::string& operation,
                                    const ORVOSBytes& payload) {
            requests.push_back({capability, operation, std::string(payload.begin(), payload.end())});
            // The request is recorded before the "!" check, so a simulated application failure
            // still counts as a sent request.
            if (reply.starts_with("!")) throw std::runtime_error(reply.substr(1));
            return ORVOSBytes(reply.begin(), reply.end());
        };
        try {
            // The handler and declared set are in force only while the inner lambda invokes the
            // member.
            const auto result = ORVOSCapabilityRuntime::withRequestHandler(
                handler, declared, [&] { return provider->invoke(member, arguments); });
            // An empty optional from invoke means no member matched the name. A trailing blank or
            // a partial name gives this outcome rather than an error.
            if (!result) return "none";
            if (result->isNull()) return "null";
            // The "ok:" prefix keeps empty text distinct from "null" and "none": an empty reply
            // object gives just "ok:".
            return "ok:" + result->stringValue();
        } catch (const std::exception& error) {
            // Any std::exception ends up here, whether it comes from the provider's argument
            // checks, the SDK's limits or the handler's scripted "!" reply.
            return std::string("fail:") + error.what();
        }
    }

    // Uses back(), so callers first check that a request was recorded.
    const Request& last() const { return requests.back(); }
};

Value text(const std::string& value) { return Value::string(value); }

} // namespace

TEST(SystemProvider, RegisteredWithEveryMemberFoundInAnyCase)
{
    // Registry lookup ignores case: "SYSTEM" still yields a provider.
    ASSERT_NE(LinkedExtensionRegistry::make("SYSTEM"), nullptr);
    // Whatever case was used for lookup, the namespace reports its canonical spelling.
    EXPECT_EQ(LinkedExtensionRegistry::make("System")->namespaceName(), "System");
    const auto& names = SystemOSSDKProvider::memberNames();
    // Building a set drops duplicates, so this checks for 76 distinct member names.
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 76u);

    SystemFixture fixture;
    // Reader messages name the member as the caller spelled it; check labels are fixed.
    EXPECT_EQ(fixture.call("httpsget", {text("http://x")}),
              "fail:System.HTTPSGet requires an https:// URL without embedded credentials.");
    EXPECT_EQ(fixture.call("HTTPSGET", {Value::number(1)}), "fail:System.HTTPSGET expects text at argument 1.");
    // The name is not trimmed. "HTTPSGet " and the prefix "HTTPS" both match no member and return
    // no value instead of failing.
    EXPECT_EQ(fixture.call("HTTPSGet ", {text("https://x")}), "none");
    EXPECT_EQ(fixture.call("HTTPS"), "none");
    // Every call above was settled inside the provider; none reached the scripted application.
    EXPECT_TRUE(fixture.requests.empty());
}

TEST(SystemProvider, Properties)
{
    auto provider = LinkedExtensionRegistry::make("System");
    // Property names are matched without regard to case. OSSDKVersion mirrors the capability
    // catalog's version.
    EXPECT_EQ(provider->value("ossdkVERSION")->stringValue(), ORVOSCapabilityCatalog::version);
    EXPECT_EQ(provider->value("ProviderVersion")->stringValue(), "0.0.2");
    // An unknown property yields an empty optional, not an error.
    EXPECT_FALSE(provider->value("Version").has_value());
    // ProviderVersion is read-only, and setValue reports the refusal by returning false.
    EXPECT_FALSE(provider->setValue(Value::string("1"), "ProviderVersion"));
}

TEST(SystemProvider, RequestsAndResults)
{
    // Each row gives the member and arguments, the scripted reply, the one request expected to
    // leave the provider, and the fixture's string form of the result.
    struct Row {
        std::string member;
        std::vector<Value> arguments;
        std::string reply;
        std::string capability, operation, payload; // what leaves Brisola
        std::string result;
    };
    // This reply has no charge field. BatteryChargePercent therefore yields null, while
    // IsPluggedIn reads the false flag.
    const std::string power = R"({"hasInternalBattery":true,"isPluggedIn":false})";
    // Two displays, with the second marked main. MainDisplay returns display 2's object and
    // DisplayCount returns 2.
    const std::string displays =
        R"([{"id":1,"name":"A","widthPoints":1,"heightPoints":1,"widthPixels":1,"heightPixels":1,"scaleFactor":1,"isMain":false},{"id":2,"name":"B","widthPoints":1,"heightPoints":1,"widthPixels":1,"heightPixels":1,"scaleFactor":2,"isMain":true}])";
    // Object results come back with keys in sorted order, so reply fields reappear reordered.
    // Worked cases: "post" becomes "POST" with a 15-second timeout. A number as method falls back
    // to GET, and a null body is left out of the payload. modifiedAt 0 is rendered as
    // 2001-01-01T00:00:00Z. ShowWindow without fields gets one default OK button. BeginProgress
    // turns a null message into "" and "yes" into isIndeterminate true. Cancel and Dismiss both
    // send the dismiss operation.
    const Row rows[] = {
        {"ScheduleNotification",
         {text("t"), text("b"), text("30")},
         R"({"text":"ok","identifier":"n1","scheduled":true})",
         "notifications.local",
         "schedule",
         R"({"title":"t","body":"b","delaySeconds":30})",
         R"(ok:{"identifier":"n1","scheduled":true,"text":"ok"})"},
        {"CancelNotification",
         {text("n1")},
         R"({"text":"gone"})",
         "notifications.local",
         "dismiss",
         R"({"identifier":"n1"})",
         "ok:gone"},
        {"DismissNotification",
         {text("n1")},
         R"({"text":"gone"})",
         "notifications.local",
         "dismiss",
         R"({"identifier":"n1"})",
         "ok:gone"},
        {"HTTPSRequest",
         {text("https://example.org/a"), text("post"), text(R"({"X":"1"})"), text("")},
         R"({"url":"https://example.org/a","statusCode":201,"headers":{"B":"2"},"body":"aGk="})",
         "network.https",
         "request",
         R"({"url":"https://example.org/a","method":"POST","headers":{"X":"1"},"body":"","timeoutSeconds":15})",
         R"(ok:{"bodyBase64":"aGk=","bodyText":"hi","headers":{"B":"2"},"statusCode":201,"url":"https://example.org/a"})"},
        {"HTTPSRequest",
         {text("https://example.org/a"), Value::number(1), Value::null()},
         R"({"url":"u","statusCode":200,"headers":{},"body":"/w=="})",
         "network.https",
         "request",
         R"({"url":"https://example.org/a","method":"GET","headers":{},"timeoutSeconds":15})",
         R"(ok:{"bodyBase64":"/w==","bodyText":"","headers":{},"statusCode":200,"url":"u"})"},
        {"HTTPSUpload",
         {text("https://example.org/u"), text("put")},
         R"({"text":"sent","bytesTransferred":4})",
         "network.https",
         "upload",
         R"({"url":"https://example.org/u","method":"PUT","contentType":"application/octet-stream"})",
         R"(ok:{"bytesTransferred":4,"text":"sent"})"},
        {"ReadBookmark",
         {text("bm"), Value::number(5)},
         R"({"identifier":"bm","suggestedName":"a","data":"eA=="})",
         "files.bookmarks",
         "read",
         R"({"identifier":"bm"})",
         R"(ok:{"data":"eA==","identifier":"bm","suggestedName":"a"})"},
        {"ListBookmarks", {}, "[]", "files.bookmarks", "list", "", "ok:[]"},
        {"ListUserDirectory",
         {},
         R"({"items":[{"name":"a","kind":"file","modifiedAt":0}],"wasTruncated":false})",
         "files.user-selected",
         "list-directory",
         "",
         R"(ok:{"items":[{"kind":"file","modifiedAt":"2001-01-01T00:00:00Z","name":"a"}],"wasTruncated":false})"},
        {"OSVersion",
         {},
         R"({"operatingSystem":"Linux","operatingSystemVersion":"6.1.0","architecture":"x86_64","orvantaVersion":"1.0"})",
         "system.info",
         "read",
         "",
         "ok:6.1.0"},
        {"BatteryChargePercent", {}, power, "system.power", "read", "", "null"},
        {"IsPluggedIn", {}, power, "system.power", "read", "", "ok:False"},
        {"MainDisplay",
         {},
         displays,
         "system.display",
         "list",
         "",
         R"(ok:{"heightPixels":1,"heightPoints":1,"id":2,"isMain":true,"name":"B","scaleFactor":2,"widthPixels":1,"widthPoints":1})"},
        {"DisplayCount", {}, displays, "system.display", "list", "", "ok:2"},
        {"OpenURL",
         {text("mailto:a@b.c")},
         R"({"text":"opened"})",
         "applications.open",
         "url",
         R"({"url":"mailto:a@b.c"})",
         "ok:opened"},
        {"Confirm",
         {text("T"), text("M")},
         R"({"confirmed":false})",
         "native-ui.confirm",
         "show",
         R"({"title":"T","message":"M","confirmTitle":"Continue","cancelTitle":"Cancel"})",
         "ok:False"},
        {"ShowWindow",
         {text("T")},
         R"({"values":{},"cancelled":true})",
         "native-ui.window",
         "show",
         R"({"title":"T","message":"","fields":[],"buttons":[{"id":"ok","title":"OK","role":"default"}]})",
         R"(ok:{"cancelled":true,"values":{}})"},
        {"ShowWindow",
         {text("T"), text("m"), text("[]"), text("[]")},
         R"({"values":{},"cancelled":false})",
         "native-ui.window",
         "show",
         R"({"title":"T","message":"m","fields":[],"buttons":[{"id":"ok","title":"OK","role":"default"}]})",
         R"(ok:{"cancelled":false,"values":{}})"},
        {"ShowMenu", {text("[]")}, "{}", "native-ui.menu", "show", R"({"title":"","items":[]})", "ok:"},
        {"BeginProgress",
         {text("T"), Value::null(), text("yes")},
         R"({"identifier":"p1"})",
         "native-ui.progress",
         "begin",
         R"({"title":"T","message":"","isIndeterminate":true,"value":0})",
         "ok:p1"},
        {"UpdateProgress",
         {text("p1")},
         "{}",
         "native-ui.progress",
         "update",
         R"({"identifier":"p1"})",
         "ok:Progress updated."},
        {"HasCamera", {}, "[]", "devices.camera", "list", "", "ok:False"},
        {"CameraCount", {}, "[]", "devices.camera", "list", "", "ok:0"},
    };
    // A fresh fixture per row means the one recorded request belongs to that row. The ASSERT on
    // the count ends the test before last() could read an empty list.
    for (const auto& row : rows) {
        SystemFixture fixture;
        fixture.reply = row.reply;
        EXPECT_EQ(fixture.call(row.member, row.arguments), row.result) << row.member;
        ASSERT_EQ(fixture.requests.size(), 1u) << row.member;
        EXPECT_EQ(fixture.last().capability, row.capability) << row.member;
        EXPECT_EQ(fixture.last().operation, row.operation) << row.member;
        // Payloads are compared byte for byte, so key order and number formatting in the outgoing
        // JSON (30, not 30.0) are part of the contract.
        EXPECT_EQ(fixture.last().payload, row.payload) << row.member;
    }
}

TEST(SystemProvider, ArgumentAndCheckFailuresSendNothing)
{
    struct Row {
        std::string member;
        std::vector<Value> arguments;
        // An expected prefix of the message. JSON errors carry parser detail after the fixed text.
        std::string failure;
    };
    // Edge cases covered: an http scheme, credentials given as user@ or as a bare @, a scheme
    // outside the OpenURL allow-list, a missing third argument, "1e999" overflowing to a
    // non-finite number, base64 with a trailing newline, JSON of the wrong shape (array for object
    // and object for array), and 49,153 bytes of menu items, one over 48 KiB. WebSocketSendText to
    // an unknown session also fails without sending.
    const Row rows[] = {
        {"HTTPSGet",
         {text("http://example.org")},
         "System.HTTPSGet requires an https:// URL without embedded credentials."},
        {"HTTPSGet",
         {text("https://user@example.org")},
         "System.HTTPSGet requires an https:// URL without embedded credentials."},
        {"OpenURL", {Value::number(5)}, "System.OpenURL expects text at argument 1."},
        {"OpenURL", {text("")}, "System.OpenURL accepts only http, https or mailto URLs."},
        {"OpenURL", {text("file:///etc/passwd")}, "System.OpenURL accepts only http, https or mailto URLs."},
        {"ScheduleNotification",
         {text("t"), text("b")},
         "System.ScheduleNotification expects a finite number at argument 3."},
        {"ScheduleNotification",
         {text("t"), text("b"), Value::string("1e999")},
         "System.ScheduleNotification expects a finite number at argument 3."},
        {"Confirm", {text("t")}, "System.Confirm expects text at argument 2."},
        {"HTTPSRequest", {text("ftp://x"), text("GET"), text("[1]")}, "System.HTTPSRequest headersJSON is invalid: "},
        {"WebSocketSendData",
         {text("nope"), text("not base64")},
         "System.WebSocketSendData must contain valid base64 data within the SDK's 1 MiB request limit."},
        {"WebSocketSendText",
         {text("nope"), text("hi")},
         "No live WebSocket session named 'nope' belongs to System in this host process."},
        {"WebSocketConnect",
         {text("ws://example.org")},
         "System.WebSocketConnect requires a wss:// URL without embedded credentials."},
        {"WebSocketConnect",
         {text("wss://@example.org")},
         "System.WebSocketConnect requires a wss:// URL without embedded credentials."},
        {"WriteData",
         {text("aGk=\n")},
         "System.WriteData must contain valid base64 data within the SDK's 1 MiB request limit."},
        {"ShowWindow", {text("t"), text(""), text("{}"), text("{}")}, "System.ShowWindow fieldsJSON is invalid: "},
        {"ShowSheet", {text("t"), text(""), text("[]"), text("{}")}, "native UI buttons is invalid: "},
        {"ShowMenu", {text("{}")}, "System.ShowMenu itemsJSON is invalid: "},
        {"RegisterContextMenu",
         {text("m"), text(std::string(49153, ' '))},
         "System.RegisterContextMenu itemsJSON must be JSON text no larger than 48 KiB."},
    };
    for (const auto& row : rows) {
        SystemFixture fixture;
        const std::string outcome = fixture.call(row.member, row.arguments);
        // A prefix match, since JSON parse failures append details after the fixed message.
        EXPECT_TRUE(outcome.starts_with("fail:" + row.failure)) << row.member << ": " << outcome;
        // Each of these failures is raised before the handler is reached.
        EXPECT_TRUE(fixture.requests.empty()) << row.member;
    }
}

TEST(SystemProvider, SizeLimitsAtTheirEdges)
{
    SystemFixture fixture;
    // 49,152 bytes of JSON are parsed; the texts of this list are padded with blanks.
    std::string items = R"([{"id":"a","title":"A","isEnabled":true}])";
    // 48 × 1024 = 49,152 bytes, one under the size refused in the previous test. The blanks keep
    // the JSON valid.
    items.resize(49152, ' ');
    fixture.reply = "{}";
    EXPECT_EQ(fixture.call("ShowMenu", {text(items)}), "ok:");

    // 1,048,576 raw bytes is exactly 1 MiB before base64 encoding. The over-limit text carries one
    // byte more.
    const std::string atLimit = BasicBase64::encode(std::string(1048576, 'x'));
    const std::string overLimit = BasicBase64::encode(std::string(1048577, 'x'));
    // Base64 of 1,048,577 bytes is 4 × ceil(1,048,577 / 3) = 1,398,104 characters, which keeps the
    // assertion true.
    ASSERT_LE(overLimit.size(), 1400000u);
    // 1 MiB of data passes the provider's check; the SDK's own limit on the whole payload speaks.
    EXPECT_EQ(fixture.call("WriteData", {text(atLimit)}),
              "fail:The capability request exceeds the 1 MiB SDK payload limit.");
    EXPECT_EQ(fixture.call("WriteData", {text(overLimit)}),
              "fail:System.WriteData must contain valid base64 data within the SDK's 1 MiB request limit.");
    // The one recorded request is the ShowMenu call. Neither WriteData call reached the handler.
    EXPECT_EQ(fixture.requests.size(), 1u);

    // A result of exactly 1 MiB of JSON returns; one byte more fails.
    const std::string wrapper = R"({"text":""})";
    // The wrapper is 11 bytes, so 1,048,565 y's make the whole reply exactly 1,048,576 bytes.
    fixture.reply = R"({"text":")" + std::string(1048576 - wrapper.size(), 'y') + "\"}";
    // The result string holds 1,048,576 characters after the 3-character "ok:" prefix.
    EXPECT_EQ(fixture.call("ReadTextFile").size(), 3 + 1048576u);
    fixture.reply = R"({"text":")" + std::string(1048577 - wrapper.size(), 'y') + "\"}";
    // One more y brings the reply to 1,048,577 bytes, which is refused.
    EXPECT_EQ(fixture.call("ReadTextFile"), "fail:The result exceeds the BASIC provider's 1 MiB text-return limit.");
}

TEST(SystemProvider, WebSocketSessionsLiveInTheProvider)
{
    SystemFixture fixture;
    fixture.reply = R"({"identifier":"s1","url":"wss://example.org/chat"})";
    // The protocols text is forwarded as a JSON array, and a 10-second timeout is added. The
    // session is remembered under the identifier from the reply.
    EXPECT_EQ(fixture.call("WebSocketConnect", {text("wss://example.org/chat"), text(R"(["chat"])")}), "ok:s1");
    EXPECT_EQ(fixture.last().payload, R"({"url":"wss://example.org/chat","protocols":["chat"],"timeoutSeconds":10})");
    EXPECT_EQ(fixture.call("HasWebSocketSession", {text("s1")}), "ok:True");

    // A failed close keeps the session; a confirmed one removes it.
    fixture.reply = "!The socket is busy.";
    // The scripted throw makes the close fail, and the session stays registered.
    EXPECT_TRUE(fixture.call("WebSocketClose", {text("s1")}).starts_with("fail:"));
    EXPECT_EQ(fixture.call("HasWebSocketSession", {text("s1")}), "ok:True");
    fixture.reply = R"({"text":"closed","bytesTransferred":0})";
    EXPECT_EQ(fixture.call("WebSocketClose", {text("s1")}), R"(ok:{"bytesTransferred":0,"text":"closed"})");
    EXPECT_EQ(fixture.last().operation, "close");
    // Only the start of the payload is checked, so further fields after the identifier are
    // allowed.
    EXPECT_TRUE(fixture.last().payload.starts_with(R"({"identifier":"s1")")) << fixture.last().payload;
    // Snapshot of the request count. The two calls below must add nothing to it.
    const auto sent = fixture.requests.size();
    EXPECT_EQ(fixture.call("HasWebSocketSession", {text("s1")}), "ok:False");
    EXPECT_EQ(fixture.call("WebSocketClose", {text("s1")}),
              "fail:No live WebSocket session named 's1' belongs to System in this host process.");
    // Neither the session query nor the close of an unknown session reached the handler.
    EXPECT_EQ(fixture.requests.size(), sent);

    // Another provider (another connection) has its own table.
    SystemFixture other;
    // The connect goes through fixture, not other, so only fixture's provider gains s2.
    fixture.reply = R"({"identifier":"s2","url":"wss://example.org"})";
    EXPECT_EQ(fixture.call("WebSocketConnect", {text("wss://example.org")}), "ok:s2");
    // other holds a separately made provider, and its empty table does not see s2.
    EXPECT_EQ(other.call("HasWebSocketSession", {text("s2")}), "ok:False");
}

TEST(SystemProvider, UndeclaredCapabilityFailsWithTheSDKError)
{
    SystemFixture fixture;
    // Only system.info is declared, so a clipboard member falls outside the set.
    fixture.declared = {"system.info"};
    const std::string outcome = fixture.call("ClipboardReadText");
    EXPECT_EQ(outcome, "fail:The extension did not declare the 'clipboard.text' capability in its manifest.");
    // The SDK refusal comes before the handler, so nothing is recorded.
    EXPECT_TRUE(fixture.requests.empty());
}

TEST(SystemProvider, OptionalReaders)
{
    struct Row {
        // The single argument under test, followed by what each optional reader is expected to
        // return for it.
        Value value;
        std::optional<bool> flag;
        std::optional<double> number;
        std::optional<std::string> text;
    };
    // Worked readings: text flags accept yes, true, 1 and on in any case, but not with a leading
    // blank. "12" parses as a number yet is not a true flag. A nonzero number is true and zero
    // false. NaN is true but gives no number. Boolean true reads as 1. Numbers and booleans are
    // not text. Null and arrays give nothing from any reader.
    const Row rows[] = {
        {text("Yes"), true, std::nullopt, "Yes"},
        {text("TRUE"), true, std::nullopt, "TRUE"},
        {text("1"), true, 1, "1"},
        {text("on"), true, std::nullopt, "on"},
        {text("no"), false, std::nullopt, "no"},
        {text(""), false, std::nullopt, ""},
        {text(" true"), false, std::nullopt, " true"},
        {text("12"), false, 12, "12"},
        {text("abc"), false, std::nullopt, "abc"},
        {Value::number(0), false, 0, std::nullopt},
        {Value::number(2.5), true, 2.5, std::nullopt},
        {Value::number(NAN), true, std::nullopt, std::nullopt},
        {Value::boolean(true), true, 1, std::nullopt},
        {Value::null(), std::nullopt, std::nullopt, std::nullopt},
        {Value::array({}), std::nullopt, std::nullopt, std::nullopt},
    };
    const std::string member = "Probe";
    for (const auto& row : rows) {
        const std::vector<Value> arguments = {row.value};
        const SystemOSSDKArguments reader(arguments, member);
        // stringValue here only labels failure output.
        EXPECT_EQ(reader.optionalBool(0), row.flag) << row.value.stringValue();
        EXPECT_EQ(reader.optionalNumber(0), row.number) << row.value.stringValue();
        EXPECT_EQ(reader.optionalText(0), row.text) << row.value.stringValue();
    }
    const std::vector<Value> none;
    const SystemOSSDKArguments empty(none, member);
    EXPECT_FALSE(empty.optionalBool(0).has_value());
    // An index past the end gives an empty optional rather than throwing.
    EXPECT_FALSE(empty.optionalNumber(3).has_value());

    // A title given as a number is not text: the default title is asked for.
    SystemFixture fixture;
    fixture.reply = R"({"values":{},"cancelled":true})";
    // A numeric title is not read as text, so the default title is requested. The cancelled reply
    // is returned as null.
    EXPECT_EQ(fixture.call("PickFont", {Value::number(5)}), "null");
    ASSERT_EQ(fixture.requests.size(), 1u);
    EXPECT_NE(fixture.last().payload.find(R"("title":"Choose Font")"), std::string::npos) << fixture.last().payload;
    // The payload also carries a default font entry.
    EXPECT_NE(fixture.last().payload.find("Helvetica|13"), std::string::npos) << fixture.last().payload;
}
