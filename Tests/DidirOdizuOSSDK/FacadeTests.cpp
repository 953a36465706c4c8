/*
 * Drives the facades for user files, bookmarks, HTTPS, WebSockets, notifications, clipboard,
 * sharing, audio, system info and devices against a RecordingHandler that captures each request
 * and answers with a scripted reply. The tests pin the capability, operation and exact JSON
 * payload each call sends and how replies decode. They also check which bad replies raise
 * ORVOSDecodingError and which inputs are refused before anything reaches the handler.
 * recorder.bound runs a lambda with the recorder installed, and requests() is read after it
 * returns.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ORVOSCapabilityError.hpp"
#include "ORVOSNetwork.hpp"
#include "ORVOSSystemFacades.hpp"
#include "ORVOSUserFiles.hpp"
#include "RecordingHandler.hpp"

namespace {

// Runs one facade call with a scripted reply and returns what reached the handler.
template <class Call> RecordedRequest sent(const std::string& reply, Call&& call)
{
    // A fresh recorder per call means requests() holds only this call's request.
    RecordingHandler recorder;
    recorder.reply = reply;
    recorder.bound(std::forward<Call>(call));
    // EXPECT rather than ASSERT, so a missing request is reported while the function still returns
    // a default RecordedRequest instead of indexing an empty vector.
    EXPECT_EQ(recorder.requests().size(), 1u);
    return recorder.requests().empty() ? RecordedRequest{} : recorder.requests()[0];
}

const std::string textReply = R"({"text":"ok"})";
// The notification reply carries identifier and scheduled, because a schedule reply without
// scheduled fails to decode.
const std::string notificationReply = R"({"text":"Notification scheduled.","identifier":"orv-x-1","scheduled":true})";
const std::string operationReply = R"({"text":"done","bytesTransferred":0})";

} // namespace

TEST(Facades, PayloadsReachTheHandlerAsWritten)
{
    struct Row {
        const char* name;
        std::string reply;
        // std::function lets rows with different lambda types share one table. Some lambdas
        // capture bookmark and session by reference, and both outlive the loop.
        std::function<void()> call;
        std::string capability;
        std::string operation;
        std::string payload;
    };
    const ORVOSBookmarkSummary bookmark{"b-1", "", ""};
    const ORVOSWebSocketSession session{"s-1", "wss://a.example/"};
    // An empty payload string means the call sent no body. Optional fields are left out when
    // absent ("update no delay") but kept when present, even at zero ("update delay 0"). Empty
    // strings and arrays are sent, not dropped. download with nullopt fills in GET and
    // application/octet-stream. Methods are upper-cased, so "put" becomes "PUT". sendText and
    // sendData share the operation "send" and differ only in the text or data key.
    const Row rows[] = {
        {"readText", textReply, [] { ORVOSUserFiles::readText(); }, "files.user-selected", "read-text", ""},
        {"readText options", textReply, [] { ORVOSUserFiles::readText(ORVOSCapabilityFilePickerOptions{}); },
         "files.user-selected", "read-text", R"({"allowedContentTypes":[]})"},
        {"writeData empty", textReply, [] { ORVOSUserFiles::writeData({}); }, "files.user-selected", "write-data",
         R"({"data":""})"},
        {"select", R"({"identifier":"i","name":"n","kind":"file"})", [] { ORVOSBookmarks::select(); },
         "files.bookmarks", "select", ""},
        {"revoke", operationReply, [&] { ORVOSBookmarks::revoke(bookmark); }, "files.bookmarks", "revoke",
         R"({"identifier":"b-1"})"},
        {"read empty path", R"({"identifier":"b-1","suggestedName":"a","data":""})",
         [&] { ORVOSBookmarks::read(bookmark, ""); }, "files.bookmarks", "read",
         R"({"identifier":"b-1","relativePath":""})"},
        {"writeText", operationReply, [&] { ORVOSBookmarks::writeText("", bookmark); }, "files.bookmarks", "write",
         R"({"identifier":"b-1","data":""})"},
        {"get", textReply, [] { ORVOSHTTPS::get("https://a.example/x?y=1"); }, "network.https", "get",
         R"({"url":"https://a.example/x?y=1"})"},
        {"download", operationReply, [] { ORVOSHTTPS::download("https://a.example/f", std::nullopt); }, "network.https",
         "download", R"({"url":"https://a.example/f","method":"GET","contentType":"application/octet-stream"})"},
        {"upload", operationReply, [] { ORVOSHTTPS::upload("https://a.example/u", "put", "text/plain"); },
         "network.https", "upload", R"({"url":"https://a.example/u","method":"PUT","contentType":"text/plain"})"},
        {"request", R"({"url":"u","statusCode":200,"headers":{},"body":""})",
         [] {
             // "patch" is sent as "PATCH", the headers map is copied as given, and the absent body
             // is left out of the payload.
             ORVOSHTTPS::request(
                 ORVOSHTTPRequestPayload("https://a.example/", "patch", {{"Accept", "*/*"}}, std::nullopt, 31));
         },
         "network.https", "request",
         R"({"url":"https://a.example/","method":"PATCH","headers":{"Accept":"*/*"},"timeoutSeconds":31})"},
        {"sendText", operationReply, [&] { ORVOSWebSockets::sendText("", session); }, "network.websocket", "send",
         R"({"identifier":"s-1","text":""})"},
        {"sendData", operationReply,
         [&] {
             // Raw bytes travel as Base64, so {'h','i'} appears as "aGk=" in this row's payload.
             ORVOSWebSockets::sendData({'h', 'i'}, session);
         },
         "network.websocket", "send", R"({"identifier":"s-1","data":"aGk="})"},
        {"close", operationReply, [&] { ORVOSWebSockets::close(session); }, "network.websocket", "close",
         R"({"identifier":"s-1","timeoutSeconds":0})"},
        {"connect", R"({"identifier":"s","url":"u"})", [] { ORVOSWebSockets::connect("wss://a.example/", {}, 20); },
         "network.websocket", "connect", R"({"url":"wss://a.example/","protocols":[],"timeoutSeconds":20})"},
        {"schedule", notificationReply, [] { ORVOSNotifications::schedule("t", "b", 30); }, "notifications.local",
         "schedule", R"({"title":"t","body":"b","delaySeconds":30})"},
        {"update no delay", notificationReply, [] { ORVOSNotifications::update("i", "t", "b", std::nullopt); },
         "notifications.local", "update", R"({"identifier":"i","title":"t","body":"b"})"},
        {"update delay 0", notificationReply, [] { ORVOSNotifications::update("i", "t", "b", 0.0); },
         "notifications.local", "update", R"({"identifier":"i","title":"t","body":"b","delaySeconds":0})"},
        {"dismiss", textReply, [] { ORVOSNotifications::dismiss("i"); }, "notifications.local", "dismiss",
         R"({"identifier":"i"})"},
        {"clipboard write", textReply, [] { ORVOSClipboard::writeText("x"); }, "clipboard.text", "write",
         R"({"text":"x"})"},
        {"clipboard clear", textReply, [] { ORVOSClipboard::clear(); }, "clipboard.text", "clear", ""},
        {"openURL", textReply, [] { ORVOSApplications::openURL("mailto:a@b.example"); }, "applications.open", "url",
         R"({"url":"mailto:a@b.example"})"},
        {"share", textReply, [] { ORVOSSharing::shareText("s"); }, "sharing.sheet", "show", R"({"text":"s"})"},
        {"beep", textReply, [] { ORVOSAudio::beep(); }, "audio.system", "beep", ""},
        {"info",
         R"({"operatingSystem":"Linux","operatingSystemVersion":"6.1.0","architecture":"x86_64","orvantaVersion":"1.0.0"})",
         [] { ORVOSSystem::info(); }, "system.info", "read", ""},
        {"cameras", "[]", [] { ORVOSDevices::cameras(); }, "devices.camera", "list", ""},
        {"stopRecording", textReply, [] { ORVOSAudioMedia::stopRecording(); }, "audio.media", "stop-recording", ""},
    };
    for (const auto& row : rows) {
        const auto request = sent(row.reply, row.call);
        EXPECT_EQ(request.capability, row.capability) << row.name;
        EXPECT_EQ(request.operation, row.operation) << row.name;
        // Payloads are compared as whole strings, so key order and spacing are part of the
        // contract.
        EXPECT_EQ(request.payload, row.payload) << row.name;
    }
}

TEST(Facades, RepliesDecodeIntoTheirRecords)
{
    RecordingHandler recorder;
    recorder.reply = R"({"text":"Notification submitted to Linux.","identifier":"orv-x-1","scheduled":false})";
    recorder.bound([] {
        // The same reply decodes through show into a text payload with its second field empty,
        // while showManaged keeps the identifier.
        EXPECT_EQ(ORVOSNotifications::show("t", "b"),
                  (ORVOSCapabilityTextPayload{"Notification submitted to Linux.", std::nullopt}));
        EXPECT_EQ(ORVOSNotifications::showManaged("t", "b").identifier, "orv-x-1");
    });
    recorder.reply = R"({"hasInternalBattery":false,"minutesToEmpty":null})";
    // A null minutesToEmpty and a false battery flag equal the default-constructed record.
    recorder.bound([] { EXPECT_EQ(ORVOSSystemPower::read(), ORVOSCapabilitySystemPowerInfo{}); });
    recorder.reply = "[]";
    recorder.bound([] { EXPECT_TRUE(ORVOSBookmarks::list().empty()); });
    recorder.reply = R"({"text":""})";
    recorder.bound([] { EXPECT_EQ(ORVOSClipboard::readText(), ""); });
    // An empty buttons object is accepted. axes must be present, as the failing reply in the next
    // test shows.
    recorder.reply = R"([{"id":"controller-1","name":"Pad","buttons":{},"axes":{"leftX":-1}}])";
    recorder.bound([] {
        const auto input = ORVOSDevices::gameControllerInput();
        ASSERT_EQ(input.size(), 1u);
        EXPECT_TRUE(input[0].buttons.empty());
        EXPECT_EQ(input[0].axes.at("leftX"), -1);
    });
}

TEST(Facades, BadRepliesThrowTheDecodingErrorNotACapabilityError)
{
    // Each reply below lacks or misshapes something its record needs. The failure is an
    // ORVOSDecodingError, not a capability error, so callers can tell a bad reply from a refused
    // call.
    RecordingHandler recorder;
    recorder.reply = R"({"items":[]})";
    recorder.bound([] { EXPECT_THROW(ORVOSUserFiles::listDirectory(), ORVOSDecodingError); });
    recorder.reply = R"({"text":"t","identifier":"i"})";
    recorder.bound([] { EXPECT_THROW(ORVOSNotifications::schedule("t", "b", 1), ORVOSDecodingError); });
    // The same shape as the accepted controller reply above, minus axes.
    recorder.reply = R"([{"id":"c","name":"n","buttons":{}}])";
    recorder.bound([] { EXPECT_THROW(ORVOSDevices::gameControllerInput(), ORVOSDecodingError); });
    recorder.reply = R"({"data":"Zg","contentType":"image/jpeg","suggestedName":"a.jpg"})";
    recorder.bound([] { EXPECT_THROW(ORVOSDevices::captureStill(), ORVOSDecodingError); });
}

TEST(Facades, NonFiniteNumbersFailBeforeSending)
{
    RecordingHandler recorder;
    recorder.reply = "{}";
    recorder.bound([] {
        // Infinity and NaN have no JSON form, so encoding throws ORVOSEncodingError before the
        // handler is called.
        EXPECT_THROW(ORVOSNotifications::schedule("t", "b", INFINITY), ORVOSEncodingError);
        EXPECT_THROW(ORVOSWebSockets::receive({"s", "u"}, std::nan("")), ORVOSEncodingError);
        EXPECT_THROW(
            ORVOSHTTPS::request(ORVOSHTTPRequestPayload("https://a.example/", "GET", {}, std::nullopt, std::nan(""))),
            ORVOSEncodingError);
        // The whole expression, including get(), is inside EXPECT_THROW, so the error may come
        // from the call or from the future.
        EXPECT_THROW(
            ORVOSHTTPS::requestAsync(ORVOSHTTPRequestPayload("https://a.example/", "GET", {}, std::nullopt, INFINITY))
                .get(),
            ORVOSEncodingError);
    });
    // No recorded request proves all four calls failed before sending.
    EXPECT_TRUE(recorder.requests().empty());
}

TEST(Facades, BookmarkTextMustBeUTF8)
{
    RecordingHandler recorder;
    // readText turns data that is not valid UTF-8 into a remoteFailure with invalidPayload and a
    // fixed message, not into a decoding error.
    recorder.reply = R"({"identifier":"b","suggestedName":"a","data":"/w=="})";
    recorder.bound([] {
        try {
            ORVOSBookmarks::readText({"b", "", ""});
            FAIL() << "no error";
        } catch (const ORVOSCapabilityError& error) {
            EXPECT_EQ(error,
                      ORVOSCapabilityError::remoteFailure(ORVOSCapabilityErrorCode::invalidPayload,
                                                          "The bookmarked file is not valid UTF-8 text."));
        }
    });
    recorder.reply = R"({"identifier":"b","suggestedName":"a","data":""})";
    // Empty data decodes to an empty string, not an error.
    recorder.bound([] { EXPECT_EQ(ORVOSBookmarks::readText({"b", "", ""}), ""); });
}

TEST(Facades, UndeclaredCapabilityNeverReachesTheHandler)
{
    RecordingHandler recorder;
    recorder.reply = "{}";
    // Only system.info is declared, and captureStill needs a capability outside that set.
    ORVOSCapabilityRuntime::withRequestHandler(recorder.handler(), {"system.info"}, [] {
        try {
            ORVOSDevices::captureStill();
            FAIL() << "no error";
        } catch (const ORVOSCapabilityError& error) {
            // The error is capabilityNotDeclared, raised before any request is built.
            EXPECT_EQ(error.code(), ORVOSCapabilityErrorCode::capabilityNotDeclared);
        }
        // A bookmark write whose Base64 grows past 1 MiB is refused before sending.
        EXPECT_THROW(ORVOSUserFiles::writeData(ORVOSBytes(800 * 1024, 1)), ORVOSCapabilityError);
    });
    // Neither refused call reached the handler.
    EXPECT_TRUE(recorder.requests().empty());
}

TEST(Facades, AsyncRequestDecodesOnTheWorker)
{
    RecordingHandler recorder;
    recorder.reply = R"({"url":"https://a.example/","statusCode":201,"headers":{"etag":"x"},"body":"aGk="})";
    recorder.bound([] {
        // "post" is upper-cased, and the one-byte body is Base64-encoded in the payload checked
        // below.
        auto future =
            ORVOSHTTPS::requestAsync(ORVOSHTTPRequestPayload("https://a.example/", "post", {}, ORVOSBytes{'h'}, 5));
        // get() waits for the response and rethrows any error from the request. The body arrives
        // as "aGk=" and comes back as the bytes "hi".
        const auto response = future.get();
        EXPECT_EQ(response.statusCode, 201);
        EXPECT_EQ(std::string(response.body.begin(), response.body.end()), "hi");
    });
    // requests() is read after bound returns, and get() has already waited for the request to
    // finish.
    ASSERT_EQ(recorder.requests().size(), 1u);
    EXPECT_EQ(recorder.requests()[0].payload,
              R"({"url":"https://a.example/","method":"POST","headers":{},"body":"aA==","timeoutSeconds":5})");
}
