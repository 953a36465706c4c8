/*
 * Tests the native UI facade: that the colour and font pickers are sent as a one-field form with
 * Choose and Cancel buttons, how picker replies map to a chosen value or nothing, the wire rules
 * for encoding and decoding the UI records, and the payloads and replies of confirm, input and the
 * progress calls. sentPayload runs one call against a fresh recorder and returns only its payload.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ORVOSNativeUI.hpp"
#include "RecordingHandler.hpp"

namespace {

template <class Call> std::string sentPayload(const std::string& reply, Call&& call)
{
    RecordingHandler recorder;
    recorder.reply = reply;
    recorder.bound(std::forward<Call>(call));
    EXPECT_EQ(recorder.requests().size(), 1u);
    // Returns an empty string when nothing was recorded, after the EXPECT above has logged the
    // failure.
    return recorder.requests().empty() ? "" : recorder.requests()[0].payload;
}

} // namespace

TEST(NativeUI, PickColorSendsOneColourFieldAndTheTwoPickerButtons)
{
    const std::string payload = sentPayload(R"({"values":{"color":"#00FF00"},"cancelled":false})", [] {
        // The picked value is read from values under "color", the id of the single field sent.
        EXPECT_EQ(ORVOSNativeUI::pickColor("Background", "#FF0000"), "#00FF00");
    });
    // The default colour goes into defaultValue, the message is empty, and the buttons are Choose
    // with the default role and Cancel with the cancel role.
    EXPECT_EQ(
        payload,
        R"({"title":"Background","message":"","fields":[{"id":"color","label":"Color","kind":"color","defaultValue":"#FF0000",)"
        R"("options":[],"required":false}],"buttons":[{"id":"choose","title":"Choose","role":"default"},)"
        R"({"id":"cancel","title":"Cancel","role":"cancel"}]})");
    // An empty default is still sent as defaultValue "" rather than left out.
    EXPECT_NE(sentPayload(R"({"values":{},"cancelled":true})", [] { ORVOSNativeUI::pickFont("F", ""); })
                  .find(R"("defaultValue":"")"),
              std::string::npos);
}

TEST(NativeUI, PickerResults)
{
    struct Row {
        std::string reply;
        std::optional<std::string> expected;
    };
    // cancelled true yields nothing even when a font value is present, and a reply with no font
    // value yields nothing. A selectedButtonID of "cancel" with cancelled false still returns the
    // value, so the button id alone does not cancel.
    const Row rows[] = {
        {R"({"selectedButtonID":"choose","values":{"font":"Sans|13.0"},"cancelled":false})", "Sans|13.0"},
        {R"({"selectedButtonID":"choose","values":{"font":"Sans|13.0"},"cancelled":true})", std::nullopt},
        {R"({"values":{},"cancelled":false})", std::nullopt},
        {R"({"selectedButtonID":"cancel","values":{"font":"Mono|9.0"},"cancelled":false})", "Mono|9.0"},
    };
    for (const auto& row : rows) {
        RecordingHandler recorder;
        recorder.reply = row.reply;
        recorder.bound([&] { EXPECT_EQ(ORVOSNativeUI::pickFont("Font", "Sans|13"), row.expected) << row.reply; });
    }
}

TEST(NativeUI, RecordsFollowTheWireRules)
{
    // nullopt fields are omitted, while the empty options array and the false required flag are
    // always written.
    EXPECT_EQ(ORVOSWire::encodeText(
                  ORVOSNativeUIField{"f", "L", ORVOSNativeUIFieldKind::text, std::nullopt, std::nullopt, {}, false}),
              R"({"id":"f","label":"L","kind":"text","options":[],"required":false})");
    EXPECT_EQ(ORVOSWire::encodeText(ORVOSNativeUIProgressUpdatePayload{"p", std::nullopt, std::nullopt, std::nullopt}),
              R"({"identifier":"p"})");
    // A null selectedItemID and a missing one both decode to empty.
    EXPECT_FALSE(
        ORVOSWire::decode<ORVOSNativeUIMenuResult>(std::string_view(R"({"selectedItemID":null})")).selectedItemID);
    EXPECT_FALSE(ORVOSWire::decode<ORVOSNativeUIMenuResult>(std::string_view("{}")).selectedItemID);
    // An input result needs only cancelled, and value is then empty.
    const auto input = ORVOSWire::decode<ORVOSNativeUIInputResult>(std::string_view(R"({"cancelled":true})"));
    EXPECT_FALSE(input.value);
    // A window result needs both values and cancelled. The third case has both keys, so the
    // numeric value of "a" alone makes it fail.
    for (const char* bad : {R"({"cancelled":false})", R"({"values":{}})", R"({"values":{"a":1},"cancelled":false})"})
        EXPECT_THROW(ORVOSWire::decode<ORVOSNativeUIWindowResult>(std::string_view(bad)), ORVOSDecodingError) << bad;
    // Decoding a field requires options and required, which encoding always writes, and kind must
    // match its lower-case text exactly.
    for (const char* bad : {R"({"id":"f","label":"L","kind":"text","required":false})",
                            R"({"id":"f","label":"L","kind":"text","options":[]})",
                            R"({"id":"f","label":"L","kind":"Text","options":[],"required":false})"})
        EXPECT_THROW(ORVOSWire::decode<ORVOSNativeUIField>(std::string_view(bad)), ORVOSDecodingError) << bad;
}

TEST(NativeUI, FacadeCalls)
{
    RecordingHandler recorder;
    recorder.reply = R"({"confirmed":true})";
    recorder.bound([] { EXPECT_TRUE(ORVOSNativeUI::confirm("t", "m", "Yes", "No")); });
    recorder.reply = R"({"value":"","cancelled":false})";
    recorder.bound([] { EXPECT_EQ(ORVOSNativeUI::input("t", "m", "", ""), ""); });
    // The reply is not JSON, yet both progress calls succeed, so neither decodes its reply.
    recorder.reply = "not even json";
    recorder.bound([] { ORVOSNativeUI::updateProgress("p", std::nullopt, 0.5, std::nullopt); });
    recorder.bound([] { ORVOSNativeUI::endProgress("p"); });
    recorder.reply = "{}";
    // A reply without confirmed fails to decode, but its request was already sent and is counted
    // below.
    recorder.bound([] { EXPECT_THROW(ORVOSNativeUI::confirm("t", "m", "Yes", "No"), ORVOSDecodingError); });
    const auto requests = recorder.requests();
    ASSERT_EQ(requests.size(), 5u);
    // Empty placeholder and default strings are still sent.
    EXPECT_EQ(requests[1].payload, R"({"title":"t","message":"m","placeholder":"","defaultValue":""})");
    // Only the value is added to the identifier; the two nullopt arguments are left out.
    EXPECT_EQ(requests[2].payload, R"({"identifier":"p","value":0.5})");
    EXPECT_EQ(requests[3].operation, "end");

    // No reply is set, because both calls fail while encoding and never reach the handler.
    RecordingHandler untouched;
    untouched.bound([] {
        EXPECT_THROW(ORVOSNativeUI::beginProgress("t", "m", false, std::nan("")), ORVOSEncodingError);
        EXPECT_THROW(ORVOSNativeUI::updateProgress("p", std::nullopt, INFINITY, std::nullopt), ORVOSEncodingError);
    });
    EXPECT_TRUE(untouched.requests().empty());
}
