// The System members that move data: files the user picks, bookmarks, HTTPS, secure WebSockets
// and local notifications.
#include "Foundation/BasicBase64.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "LinkedExtensions/System/SystemOSHTTPResponseRecord.hpp"
#include "LinkedExtensions/System/SystemOSSDKArguments.hpp"
#include "LinkedExtensions/System/SystemOSSDKCoding.hpp"
#include "LinkedExtensions/System/SystemOSSDKProvider.hpp"
#include "ORVOSNetwork.hpp"
#include "ORVOSSystemFacades.hpp"
#include "ORVOSUserFiles.hpp"

// The body bytes are viewed as characters without copying. bodyText is filled only when they are
// valid UTF-8, while bodyBase64 always carries them.
SystemOSHTTPResponseRecord SystemOSHTTPResponseRecord::from(const ORVOSHTTPResponse& response)
{
    const std::string_view body(reinterpret_cast<const char*>(response.body.data()), response.body.size());
    return {response.url, response.statusCode, response.headers, BasicBase64::encode(response.body),
            BasicUnicode::isValidUTF8(body) ? std::string(body) : std::string()};
}

namespace {

using SystemOSSDKCoding::json;
using Arguments = SystemOSSDKArguments;

BasicRuntimeValue text(std::string value) { return BasicRuntimeValue::string(std::move(value)); }

// json() throws when the serialised result passes the 1 MiB limit, so any row returning JSON can
// fail after its facade call has succeeded.
template <class T> BasicRuntimeValue jsonText(const T& value) { return BasicRuntimeValue::string(json(value)); }

// A bookmark named by its identifier alone.
ORVOSBookmarkSummary bookmark(const std::string& identifier) { return {identifier, "", ""}; }

// Copies the string's bytes as they are; no UTF-8 check is made.
ORVOSBytes utf8(const std::string& text) { return ORVOSBytes(text.begin(), text.end()); }

// Each row pairs a System member name with a handler that receives the provider and the call's
// arguments. Handlers read their arguments into locals before converting any of them, so a missing
// required argument is reported before a bad payload or URL.
const std::vector<SystemOSSDKMemberRow> rows = {
    // Files the user picks: always the application's default panel.
    {"ReadTextFile", [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSUserFiles::readText()); }},
    {"WriteTextFile",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto contents = a.text(0);
         // A missing or non-text name passes as nullopt.
         const auto suggestedName = a.optionalText(1);
         return jsonText(ORVOSUserFiles::writeText(contents, suggestedName));
     }},
    {"ReadData", [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSUserFiles::readData()); }},
    {"WriteData",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto base64 = a.text(0);
         const auto suggestedName = a.optionalText(1);
         // Decoding comes after both positions are read, so a missing argument 1 is reported
         // before bad Base64.
         const auto data = SystemOSSDKCoding::base64Payload(base64, "System.WriteData");
         return jsonText(ORVOSUserFiles::writeData(data, suggestedName));
     }},
    {"ListUserDirectory",
     [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSUserFiles::listDirectory()); }},

    // Bookmarks.
    {"SelectBookmark", [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSBookmarks::select()); }},
    {"ListBookmarks", [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSBookmarks::list()); }},
    {"ReadBookmark",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto identifier = a.text(0);
         const auto relativePath = a.optionalText(1);
         // bookmark() fills only the identifier; the other two summary fields stay empty.
         return jsonText(ORVOSBookmarks::read(bookmark(identifier), relativePath));
     }},
    {"WriteBookmarkText",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto identifier = a.text(0);
         const auto contents = a.text(1);
         const auto relativePath = a.optionalText(2);
         // writeText takes the contents before the bookmark, which differs from the argument
         // order.
         return jsonText(ORVOSBookmarks::writeText(contents, bookmark(identifier), relativePath));
     }},
    {"WriteBookmarkData",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto identifier = a.text(0);
         const auto base64 = a.text(1);
         // The path is optional; a missing or non-text value passes as nullopt.
         const auto relativePath = a.optionalText(2);
         const auto data = SystemOSSDKCoding::base64Payload(base64, "System.WriteBookmarkData");
         return jsonText(ORVOSBookmarks::write(data, bookmark(identifier), relativePath));
     }},
    {"ListBookmarkDirectory",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto identifier = a.text(0);
         const auto relativePath = a.optionalText(1);
         return jsonText(ORVOSBookmarks::listDirectory(bookmark(identifier), relativePath));
     }},
    {"RevokeBookmark",
     [](SystemOSSDKProvider&, const Arguments& a) { return jsonText(ORVOSBookmarks::revoke(bookmark(a.text(0)))); }},

    // HTTPS.
    {"HTTPSGet",
     [](SystemOSSDKProvider&, const Arguments& a) {
         // The URL is checked before any request is made. Only the result's text field is
         // returned, not JSON.
         const auto url = SystemOSSDKCoding::httpsURL(a.text(0), "System.HTTPSGet");
         return text(ORVOSHTTPS::get(url).text);
     }},
    {"HTTPSPost",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto urlText = a.text(0);
         const auto body = a.text(1);
         // Falls back to application/json when argument 3 is missing or not text.
         const auto contentType = a.optionalText(2).value_or("application/json");
         const auto url = SystemOSSDKCoding::httpsURL(urlText, "System.HTTPSPost");
         // The body text goes out as its raw bytes.
         return text(ORVOSHTTPS::post(url, utf8(body), contentType).text);
     }},
    {"HTTPSRequest",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto urlText = a.text(0);
         // The method is passed as given; no check is made here.
         const auto method = a.optionalText(1).value_or("GET");
         const auto headersJSON = a.optionalText(2).value_or("{}");
         const auto bodyBase64 = a.optionalText(3);
         // 15 seconds when missing or non-finite; no range check happens here.
         const double timeoutSeconds = a.optionalNumber(4).value_or(15);
         // The headers decode first, then the body, and then the URL is checked. So with a bad
         // headers text and a bad URL, the headers error is the one reported.
         const auto headers =
             SystemOSSDKCoding::decodeJSON<ORVOSHeaderMap>(headersJSON, "System.HTTPSRequest headersJSON");
         std::optional<ORVOSBytes> body;
         // A missing or non-text argument 4 leaves body unset rather than empty.
         if (bodyBase64) body = SystemOSSDKCoding::base64Payload(*bodyBase64, "System.HTTPSRequest bodyBase64");
         const auto url = SystemOSSDKCoding::httpsURL(urlText, "System.HTTPSRequest");
         const auto response =
             ORVOSHTTPS::request(ORVOSHTTPRequestPayload(url, method, headers, std::move(body), timeoutSeconds));
         // The response becomes the JSON record of url, statusCode, headers, bodyBase64 and
         // bodyText.
         return jsonText(SystemOSHTTPResponseRecord::from(response));
     }},
    {"HTTPSDownload",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto urlText = a.text(0);
         const auto suggestedName = a.optionalText(1);
         const auto url = SystemOSSDKCoding::httpsURL(urlText, "System.HTTPSDownload");
         // The URL is checked after the suggested name is read, and the download result comes back
         // as JSON.
         return jsonText(ORVOSHTTPS::download(url, suggestedName));
     }},
    {"HTTPSUpload",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto urlText = a.text(0);
         const auto method = a.optionalText(1).value_or("POST");
         // Defaults are POST and application/octet-stream; no data argument is read.
         const auto contentType = a.optionalText(2).value_or("application/octet-stream");
         const auto url = SystemOSSDKCoding::httpsURL(urlText, "System.HTTPSUpload");
         return jsonText(ORVOSHTTPS::upload(url, method, contentType));
     }},

    // Secure WebSockets; sessions live in the provider's table.
    {"WebSocketConnect",
     [](SystemOSSDKProvider& provider, const Arguments& a) {
         const auto urlText = a.text(0);
         // Missing protocols default to "[]", which is an empty list.
         const auto protocolsJSON = a.optionalText(1).value_or("[]");
         // 10 seconds when missing or non-finite.
         const double timeoutSeconds = a.optionalNumber(2).value_or(10);
         const auto protocols = SystemOSSDKCoding::decodeJSON<std::vector<std::string>>(
             protocolsJSON, "System.WebSocketConnect protocolsJSON");
         const auto url = SystemOSSDKCoding::wssURL(urlText, "System.WebSocketConnect");
         // Protocols are decoded and the URL is checked before connecting, so neither failure
         // reaches connect.
         const auto session = ORVOSWebSockets::connect(url, protocols, timeoutSeconds);
         // The session is stored only after connect returns. Its identifier, which goes back to
         // BASIC, is the key that the other WebSocket members look up.
         provider.webSockets().store(session);
         return text(session.identifier);
     }},
    {"WebSocketSendText",
     [](SystemOSSDKProvider& provider, const Arguments& a) {
         const auto identifier = a.text(0);
         const auto message = a.text(1);
         const auto session = provider.webSockets().session(identifier);
         // sendText takes the message before the session.
         return jsonText(ORVOSWebSockets::sendText(message, session));
     }},
    {"WebSocketSendData",
     [](SystemOSSDKProvider& provider, const Arguments& a) {
         const auto identifier = a.text(0);
         const auto base64 = a.text(1);
         // Base64 is decoded before the session table is consulted, so bad data is refused first.
         const auto data = SystemOSSDKCoding::base64Payload(base64, "System.WebSocketSendData");
         const auto session = provider.webSockets().session(identifier);
         return jsonText(ORVOSWebSockets::sendData(data, session));
     }},
    {"WebSocketReceive",
     [](SystemOSSDKProvider& provider, const Arguments& a) {
         const auto identifier = a.text(0);
         // 20 seconds when missing or non-finite.
         const double timeoutSeconds = a.optionalNumber(1).value_or(20);
         const auto session = provider.webSockets().session(identifier);
         return jsonText(ORVOSWebSockets::receive(session, timeoutSeconds));
     }},
    {"WebSocketClose",
     [](SystemOSSDKProvider& provider, const Arguments& a) {
         const auto identifier = a.text(0);
         const auto session = provider.webSockets().session(identifier);
         // close runs before remove, so if close throws, the entry stays in the table.
         const auto result = ORVOSWebSockets::close(session);
         provider.webSockets().remove(identifier);
         // The close result is returned after the entry is gone.
         return jsonText(result);
     }},
    {"HasWebSocketSession",
     [](SystemOSSDKProvider& provider, const Arguments& a) {
         // Only reads the table; no facade call is made.
         return BasicRuntimeValue::boolean(provider.webSockets().contains(a.text(0)));
     }},

    // Local notifications.
    {"ShowNotification",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto title = a.text(0);
         const auto body = a.text(1);
         return jsonText(ORVOSNotifications::showManaged(title, body));
     }},
    {"ScheduleNotification",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto title = a.text(0);
         const auto body = a.text(1);
         // The delay is required and must be finite; its range is not checked here.
         const double afterSeconds = a.number(2);
         return jsonText(ORVOSNotifications::schedule(title, body, afterSeconds));
     }},
    {"UpdateNotification",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto identifier = a.text(0);
         const auto title = a.text(1);
         const auto body = a.text(2);
         // A missing or non-finite delay passes as nullopt instead of a default.
         const auto afterSeconds = a.optionalNumber(3);
         return jsonText(ORVOSNotifications::update(identifier, title, body, afterSeconds));
     }},
    {"CancelNotification",
     [](SystemOSSDKProvider&, const Arguments& a) { return text(ORVOSNotifications::dismiss(a.text(0)).text); }},
    {"DismissNotification",
     [](SystemOSSDKProvider&, const Arguments& a) { return text(ORVOSNotifications::dismiss(a.text(0)).text); }},
};

} // namespace

// Returns the one static table, so the reference stays valid for the whole program.
const std::vector<SystemOSSDKMemberRow>& systemOSSDKDataMembers() { return rows; }
