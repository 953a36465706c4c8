// Which native UI requests are refused before anything is shown, checked through the consent
// detail with real encoded payloads.
#include "NativeUITestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace NativeUITest;

namespace {

// The verdict for a request that breaks a field rule. MalformedDocuments shows that a document
// which does not parse, or has a value of the wrong JSON type, gets the same text.
const std::string invalid = "The native UI request contains invalid or out-of-range fields.";
// The text the cases expect from failure when consentDetail raises nothing, meaning the request
// would go on to be shown.
const std::string accepted = "no error";

// Encodes the request with payload and asks for the window "show" consent detail under the
// namespace "lib". The consent detail is built before anything is displayed, so each verdict is a
// refusal or acceptance made before a window appears.
std::string windowVerdict(const ORVOSNativeUIWindowPayload& request)
{
    return failure([&] { ORVOrvantaNativeUI::consentDetail("native-ui.window", "show", payload(request), "lib"); });
}

// The label is always "Label" and the placeholder is always empty, so the "empty label" and
// "513-byte placeholder" cases must change fields[0] afterwards. The brace list follows the member
// order id, label, kind, placeholder, default, options, required.
ORVOSNativeUIField field(const std::string& id, ORVOSNativeUIFieldKind kind, std::vector<std::string> options = {},
                         std::optional<std::string> defaultValue = std::nullopt, bool required = false)
{
    return {id, "Label", kind, std::nullopt, std::move(defaultValue), std::move(options), required};
}

std::string letters(std::size_t count, const std::string& letter = "a")
{
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        text += letter;
    }
    return text;
}

} // namespace

// Each case applies one change to a fresh formRequest. Cases that touch fields[0], buttons[0] or
// buttons[1] assume formRequest has at least one field and two buttons. The boundary pairs pin
// these limits: title 160 bytes, message 4096, buttons one to three, fewer than seven fields, ids
// of at most 48 characters. The 48-character id is 1 + 39 + 8 characters, and shows that digits,
// '.', '_' and '-' may follow a leading letter but may not start an id.
TEST(NativeUIRequestRules, WindowRequests)
{
    using Kind = ORVOSNativeUIFieldKind;
    // The name is streamed with each failed expectation. The change edits the request in place,
    // and the verdict is compared as an exact string.
    struct Case {
        const char* name;
        std::function<void(ORVOSNativeUIWindowPayload&)> change;
        std::string verdict;
    };
    const std::vector<Case> cases = {
        {"no fields, one button", [](auto& r) { r.fields.clear(), r.buttons.resize(1); }, accepted},
        {"no buttons", [](auto& r) { r.buttons.clear(); }, invalid},
        {"four buttons",
         [](auto& r) {
             // Every role here is one the other cases accept, so only the count of four breaks the
             // limit of three buttons.
             r.buttons = {{"a", "A", "default"}, {"b", "B", "default"}, {"c", "C", "default"}, {"d", "D", "cancel"}};
         },
         invalid},
        {"160-byte title", [](auto& r) { r.title = letters(160); }, accepted},
        {"161-byte title", [](auto& r) { r.title = letters(161); }, invalid},
        {"80 two-byte letters", [](auto& r) { r.title = letters(80, "\u00e9"); }, accepted},
        {"81 two-byte letters", [](auto& r) { r.title = letters(81, "\u00e9"); }, invalid},
        {"4097-byte message", [](auto& r) { r.message = letters(4097); }, invalid},
        {"seven fields",
         [](auto& r) {
             r.fields.clear();
             // The ids f0 to f6 are distinct and valid, so the refusal comes from the count of
             // seven alone.
             for (int index = 0; index < 7; ++index) r.fields.push_back(field("f" + std::to_string(index), Kind::text));
         },
         invalid},
        {"duplicate field ids",
         [](auto& r) {
             // Field ids must be unique across all fields whatever their kind: text and secure
             // sharing "x" is refused. A field may still share an id with a button, as the next
             // case shows.
             r.fields = {field("x", Kind::text), field("x", Kind::secure)};
         },
         invalid},
        {"field and button share an id", [](auto& r) { r.fields = {field("ok", Kind::text)}; }, accepted},
        {"three multiline fields",
         [](auto& r) {
             // Three fields with valid, distinct ids stay under the seven refused above, so the
             // refusal comes from the multiline kind repeated three times.
             r.fields = {field("a", Kind::multiline), field("b", Kind::multiline), field("c", Kind::multiline)};
         },
         invalid},
        {"one-letter id", [](auto& r) { r.fields = {field("a", Kind::text)}; }, accepted},
        {"48-character id", [](auto& r) { r.fields = {field("a" + letters(39, "b") + "1._-1._-", Kind::text)}; },
         accepted},
        {"49-character id", [](auto& r) { r.fields = {field(letters(49), Kind::text)}; }, invalid},
        {"id starting with a digit", [](auto& r) { r.fields = {field("1a", Kind::text)}; }, invalid},
        {"id starting with an underscore", [](auto& r) { r.fields = {field("_a", Kind::text)}; }, invalid},
        {"id starting with a hyphen", [](auto& r) { r.fields = {field("-a", Kind::text)}; }, invalid},
        {"id with a space", [](auto& r) { r.fields = {field("a b", Kind::text)}; }, invalid},
        {"empty id", [](auto& r) { r.fields = {field("", Kind::text)}; }, invalid},
        {"empty label", [](auto& r) { r.fields[0].label.clear(); }, invalid},
        {"513-byte placeholder", [](auto& r) { r.fields[0].placeholder = letters(513); }, invalid},
        {"2049-byte default", [](auto& r) { r.fields[0].defaultValue = letters(2049); }, invalid},
        {"choice without options", [](auto& r) { r.fields = {field("c", Kind::choice)}; }, invalid},
        {"text with an option", [](auto& r) { r.fields = {field("t", Kind::text, {"one"})}; }, invalid},
        {"radio default not an option",
         [](auto& r) {
             // A radio default must equal one of its options. Here "c" is not in {"a", "b"}.
             r.fields = {field("r", Kind::radio, {"a", "b"}, "c")};
         },
         invalid},
        {"radio default among options",
         [](auto& r) {
             // This is the same field as the case above with "b" as the default. "b" is listed
             // among the options, so the request passes.
             r.fields = {field("r", Kind::radio, {"a", "b"}, "b")};
         },
         accepted},
        {"thirteen options", [](auto& r) { r.fields = {field("c", Kind::choice, std::vector<std::string>(13, "o"))}; },
         invalid},
        {"empty option",
         [](auto& r) {
             // One empty option is enough to refuse the field, even though "a" is valid. The cases
             // nearby also show a limit of twelve options, a checkbox default of exactly lowercase
             // "true", and a colour of six hex digits with or without '#'.
             r.fields = {field("c", Kind::choice, {"a", ""})};
         },
         invalid},
        {"checkbox default true", [](auto& r) { r.fields = {field("b", Kind::checkbox, {}, "true")}; }, accepted},
        {"checkbox default True", [](auto& r) { r.fields = {field("b", Kind::checkbox, {}, "True")}; }, invalid},
        {"color six digits with #", [](auto& r) { r.fields = {field("c", Kind::color, {}, "#a1B2c3")}; }, accepted},
        {"color six digits without #", [](auto& r) { r.fields = {field("c", Kind::color, {}, "A1B2C3")}; }, accepted},
        {"color five digits", [](auto& r) { r.fields = {field("c", Kind::color, {}, "#A1B2C")}; }, invalid},
        {"color seven digits", [](auto& r) { r.fields = {field("c", Kind::color, {}, "#A1B2C3D")}; }, invalid},
        {"required secure", [](auto& r) { r.fields = {field("s", Kind::secure, {}, std::nullopt, true)}; }, accepted},
        {"required color", [](auto& r) { r.fields = {field("c", Kind::color, {}, std::nullopt, true)}; }, invalid},
        {"required font", [](auto& r) { r.fields = {field("f", Kind::font, {}, std::nullopt, true)}; }, invalid},
        {"required checkbox", [](auto& r) { r.fields = {field("b", Kind::checkbox, {}, std::nullopt, true)}; },
         invalid},
        {"required choice", [](auto& r) { r.fields = {field("c", Kind::choice, {"a"}, std::nullopt, true)}; }, invalid},
        {"required radio", [](auto& r) { r.fields = {field("r", Kind::radio, {"a"}, std::nullopt, true)}; }, invalid},
        {"role Cancel", [](auto& r) { r.buttons[1].role = "Cancel"; }, invalid},
        {"empty button title", [](auto& r) { r.buttons[0].title.clear(); }, invalid},
        {"64-byte button title", [](auto& r) { r.buttons[0].title = letters(64); }, accepted},
        {"65-byte button title", [](auto& r) { r.buttons[0].title = letters(65); }, invalid},
        {"duplicate button ids", [](auto& r) { r.buttons[1].id = "ok"; }, invalid},
        {"button id with a space", [](auto& r) { r.buttons[1].id = "no go"; }, invalid},
    };
    // Building the request inside the loop keeps each case's change from leaking into the next.
    // Only secure fields accept required=true among the kinds tried here.
    for (const Case& entry : cases) {
        ORVOSNativeUIWindowPayload request = formRequest();
        entry.change(request);
        // The case name identifies which entry failed, because all cases share this one
        // expectation.
        EXPECT_EQ(windowVerdict(request), entry.verdict) << entry.name;
    }
}

// Raw documents go through bytes unchanged, so parse and type errors reach the parser that payload
// would never produce. Unknown keys and null optional values pass, and null or wrong-typed
// required values are refused. Field kinds match case-sensitively, but capability and operation
// names match regardless of case.
TEST(NativeUIRequestRules, MalformedDocuments)
{
    // A minimal valid window: no fields and one default button. It is reused by the operation
    // cases so that only capability and operation differ from "well formed".
    const std::string window =
        R"({"title":"T","message":"","fields":[],"buttons":[{"id":"ok","title":"OK","role":"default"}]})";
    struct Case {
        const char* name;
        const char* capability;
        const char* operation;
        std::string document;
        std::string verdict;
    };
    // An unknown operation and the "native-ui.alert" capability share a message of their own,
    // distinct from the invalid-field text.
    const std::vector<Case> cases = {
        {"well formed", "native-ui.window", "show", window, accepted},
        {"unknown keys ignored", "native-ui.window", "show",
         R"({"extra":1,"title":"T","message":"","fields":[],"buttons":[{"id":"ok","title":"OK","role":"default","x":2}]})",
         accepted},
        {"not JSON", "native-ui.window", "show", "{title", invalid},
        {"missing buttons", "native-ui.window", "show", R"({"title":"T","message":"","fields":[]})", invalid},
        {"null title", "native-ui.window", "show",
         R"({"title":null,"message":"","fields":[],"buttons":[{"id":"ok","title":"OK","role":"default"}]})", invalid},
        {"number for a text", "native-ui.menu", "show",
         R"({"title":5,"items":[{"id":"a","title":"A","isEnabled":true}]})", invalid},
        {"unknown field kind", "native-ui.window", "show",
         R"({"title":"T","message":"","fields":[{"id":"a","label":"A","kind":"slider","options":[],"required":false}],"buttons":[{"id":"ok","title":"OK","role":"default"}]})",
         invalid},
        {"field kind in capitals", "native-ui.window", "show",
         R"({"title":"T","message":"","fields":[{"id":"a","label":"A","kind":"Text","options":[],"required":false}],"buttons":[{"id":"ok","title":"OK","role":"default"}]})",
         invalid},
        {"optional placeholder null", "native-ui.window", "show",
         R"({"title":"T","message":"","fields":[{"id":"a","label":"A","kind":"text","placeholder":null,"options":[],"required":false}],"buttons":[{"id":"ok","title":"OK","role":"default"}]})",
         accepted},
        {"unknown operation", "native-ui.window", "open", window,
         "The requested native UI operation is not supported."},
        {"operation in capitals", "NATIVE-UI.WINDOW", "SHOW", window, accepted},
        {"router's own capability", "native-ui.alert", "show", R"({"title":"a","message":"b"})",
         "The requested native UI operation is not supported."},
    };
    // Every case uses the same namespace "lib", so only the document and the names decide the
    // verdict.
    for (const Case& entry : cases) {
        EXPECT_EQ(failure([&] {
                      ORVOrvantaNativeUI::consentDetail(entry.capability, entry.operation, bytes(entry.document),
                                                        "lib");
                  }),
                  entry.verdict)
            << entry.name;
    }
}

// These checks mirror the window cases for menus, context menus, prompts and progress sessions.
// Each case supplies its own capability and operation.
TEST(NativeUIRequestRules, MenusPromptsAndProgress)
{
    // Builds count items with distinct ids i0, i1 and so on and a shared title. All items are
    // enabled or all are disabled.
    const auto items = [](int count, bool enabled) {
        std::vector<ORVOSNativeUIMenuItem> list;
        for (int index = 0; index < count; ++index) {
            list.push_back({"i" + std::to_string(index), "Item", enabled});
        }
        return list;
    };
    struct Case {
        const char* name;
        const char* capability;
        const char* operation;
        std::vector<std::uint8_t> document;
        std::string verdict;
    };
    // The cases pin these limits: menu items one to 24 with at least one enabled, item titles of
    // 128 bytes, and unique item ids. A context menu id follows the field id rule, a prompt needs
    // a title, and a progress value must lie in [0, 1] even when indeterminate. -0.0 passes
    // because it compares equal to 0.
    const std::vector<Case> cases = {
        {"24 items", "native-ui.menu", "show", payload(ORVOSNativeUIMenuPayload{"", items(24, true)}), accepted},
        {"25 items", "native-ui.menu", "show", payload(ORVOSNativeUIMenuPayload{"", items(25, true)}), invalid},
        {"no items", "native-ui.menu", "show", payload(ORVOSNativeUIMenuPayload{"", {}}), invalid},
        {"all items disabled", "native-ui.menu", "show", payload(ORVOSNativeUIMenuPayload{"", items(3, false)}),
         invalid},
        {"129-byte item title", "native-ui.menu", "show",
         payload(ORVOSNativeUIMenuPayload{"", {{"a", letters(129), true}}}), invalid},
        {"duplicate item ids", "native-ui.menu", "show",
         payload(ORVOSNativeUIMenuPayload{"", {{"a", "A", true}, {"a", "B", true}}}), invalid},
        {"context menu id with digit first", "native-ui.context-menu", "register",
         payload(ORVOSNativeUIContextMenuRegistration{"9menu", "", items(1, true)}), invalid},
        {"context menu 161-byte title", "native-ui.context-menu", "register",
         payload(ORVOSNativeUIContextMenuRegistration{"menu", letters(161), items(1, true)}), invalid},
        {"prompt with empty title", "native-ui.dialog", "input", payload(ORVOSNativeUIInputPayload{"", "", "", ""}),
         invalid},
        {"prompt with empty rest", "native-ui.dialog", "input", payload(ORVOSNativeUIInputPayload{"T", "", "", ""}),
         accepted},
        {"prompt 513-byte placeholder", "native-ui.dialog", "input",
         payload(ORVOSNativeUIInputPayload{"T", "", letters(513), ""}), invalid},
        {"begin value 1", "native-ui.progress", "begin",
         payload(ORVOSNativeUIProgressBeginPayload{"T", "", false, 1.0}), accepted},
        {"begin value above 1", "native-ui.progress", "begin",
         payload(ORVOSNativeUIProgressBeginPayload{"T", "", false, 1.0000001}), invalid},
        {"begin value -0.5 while indeterminate", "native-ui.progress", "begin",
         payload(ORVOSNativeUIProgressBeginPayload{"T", "", true, -0.5}), invalid},
        {"begin value -0", "native-ui.progress", "begin",
         payload(ORVOSNativeUIProgressBeginPayload{"T", "", false, -0.0}), accepted},
        {"begin 160-byte title", "native-ui.progress", "begin",
         payload(ORVOSNativeUIProgressBeginPayload{letters(160), "", false, 0}), accepted},
        {"begin 161-byte title", "native-ui.progress", "begin",
         payload(ORVOSNativeUIProgressBeginPayload{letters(161), "", false, 0}), invalid},
        {"begin empty title", "native-ui.progress", "begin",
         payload(ORVOSNativeUIProgressBeginPayload{"", "", false, 0}), invalid},
        {"begin 4097-byte message", "native-ui.progress", "begin",
         payload(ORVOSNativeUIProgressBeginPayload{"T", letters(4097), false, 0}), invalid},
        {"update value 1.5", "native-ui.progress", "update",
         payload(ORVOSNativeUIProgressUpdatePayload{"x", std::nullopt, 1.5, std::nullopt}), invalid},
        {"update value -0.1", "native-ui.progress", "update",
         payload(ORVOSNativeUIProgressUpdatePayload{"x", std::nullopt, -0.1, std::nullopt}), invalid},
        {"update with identifier only", "native-ui.progress", "update",
         payload(ORVOSNativeUIProgressUpdatePayload{"x", std::nullopt, std::nullopt, std::nullopt}), invalid},
        {"update of an unknown session", "native-ui.progress", "update",
         payload(ORVOSNativeUIProgressUpdatePayload{"x", std::nullopt, std::nullopt, false}),
         "The progress session does not exist or belongs to another native library."},
    };
    // "update with identifier only" gets the invalid-field text, but the unknown session "x" with
    // a change gets the session text. So field rules are checked before the session lookup.
    for (const Case& entry : cases) {
        EXPECT_EQ(failure([&] {
                      ORVOrvantaNativeUI::consentDetail(entry.capability, entry.operation, entry.document, "lib");
                  }),
                  entry.verdict)
            << entry.name;
    }
}

// Each limit is checked at its exact size and at one byte more. The check runs on consentDetail
// and once on perform.
TEST(NativeUIRequestRules, PayloadSizeLimits)
{
    // Padding in an unknown key keeps the document valid at any size.
    const auto padded = [](std::string head, std::size_t size) {
        // Drops the closing '}' so the pad key lands inside the top-level object. The head must
        // therefore end with '}'.
        head.pop_back();
        head += ",\"pad\":\"";
        // The pad fills what remains after the head and the two closing characters `"}`, so the
        // result is exactly size bytes. The subtraction is unsigned, so size must exceed
        // head.size() + 2.
        const std::size_t rest = size - head.size() - 2;
        return bytes(head + std::string(rest, 'x') + "\"}");
    };
    const std::string menu = R"({"title":"","items":[{"id":"a","title":"A","isEnabled":true}]})";
    const std::string prompt = R"({"title":"T","message":"","placeholder":"","defaultValue":""})";
    const std::string tooLarge = "The native UI request exceeded its size limit.";

    // Confirms the padding arithmetic itself before the limits are trusted.
    EXPECT_EQ(padded(menu, 49152).size(), 49152u);
    // 49152 bytes is the largest menu document accepted.
    EXPECT_EQ(failure([&] { ORVOrvantaNativeUI::consentDetail("native-ui.menu", "show", padded(menu, 49152), "l"); }),
              accepted);
    // One byte more is refused with the size message, not an invalid-field message.
    EXPECT_EQ(failure([&] { ORVOrvantaNativeUI::consentDetail("native-ui.menu", "show", padded(menu, 49153), "l"); }),
              tooLarge);
    // Size comes before the operation match.
    EXPECT_EQ(failure([&] { ORVOrvantaNativeUI::consentDetail("native-ui.menu", "open", padded(menu, 49153), "l"); }),
              tooLarge);
    // A text-input dialog has a far smaller limit of 8192 bytes.
    EXPECT_EQ(
        failure([&] { ORVOrvantaNativeUI::consentDetail("native-ui.dialog", "input", padded(prompt, 8192), "l"); }),
        accepted);
    EXPECT_EQ(
        failure([&] { ORVOrvantaNativeUI::consentDetail("native-ui.dialog", "input", padded(prompt, 8193), "l"); }),
        tooLarge);
    // perform enforces the same limit, so skipping consentDetail does not get an oversized
    // document through.
    EXPECT_EQ(failure([&] { ORVOrvantaNativeUI::perform("native-ui.dialog", "input", padded(prompt, 8193), "l"); }),
              tooLarge);
}

// Sentences are compared whole. They show that menu and context-menu titles ("Ignored") never
// appear, and that a sheet sentence names neither a title nor a field count.
TEST(NativeUIRequestRules, ConsentSentences)
{
    // The leading and trailing spaces show that the namespace is quoted verbatim, not trimmed.
    const std::string nameSpace = " Acme.Tools ";
    ORVOSNativeUIWindowPayload noFields = formRequest();
    // With no fields the sentence says "no input controls" instead of a count.
    noFields.fields.clear();
    struct Case {
        const char* capability;
        const char* operation;
        std::vector<std::uint8_t> document;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"native-ui.window", "show", payload(noFields),
         "Display a native Linux window titled \u2018Sign in\u2019 for library \u2018 Acme.Tools \u2019 with no input "
         "controls. It will identify the requesting library in the window. Submitted field values will be returned "
         "to that library."},
        {"native-ui.window", "show", payload(formRequest()),
         "Display a native Linux window titled \u2018Sign in\u2019 for library \u2018 Acme.Tools \u2019 with 1 input "
         "control(s). It will identify the requesting library in the window. Submitted field values will be returned "
         "to that library."},
        {"native-ui.sheet", "show", payload(formRequest()),
         "Display a native Linux form sheet attached to the active parent window for library \u2018 Acme.Tools "
         "\u2019. Submitted field values will be returned to that library."},
        {"native-ui.context-menu", "register",
         payload(
             ORVOSNativeUIContextMenuRegistration{"Edit", "Ignored", {{"cut", "Cut", true}, {"copy", "Copy", true}}}),
         "Register a temporary context menu named \u2018Edit\u2019 with 2 item(s) for library \u2018 Acme.Tools "
         "\u2019 until the host process exits or the menu is unregistered."},
        {"native-ui.menu", "show", payload(ORVOSNativeUIMenuPayload{"Ignored", {{"a", "A", true}}}),
         "Display a native Linux menu for library \u2018 Acme.Tools \u2019 containing 1 item(s). The selected item "
         "identifier will be returned."},
        {"native-ui.dialog", "input", payload(ORVOSNativeUIInputPayload{"Rename", "", "", ""}),
         "Display a native text-input dialog for library \u2018 Acme.Tools \u2019 titled \u2018Rename\u2019. The "
         "entered text will be returned to that library."},
        {"native-ui.progress", "begin", payload(ORVOSNativeUIProgressBeginPayload{"Copying", "", true, 0}),
         "Open a non-modal native progress panel for library \u2018 Acme.Tools \u2019 titled \u2018Copying\u2019. The "
         "panel remains visible until the library closes it or the user closes its window."},
    };
    // The call is made directly, without failure, so any exception here fails the test instead of
    // becoming a verdict.
    for (const Case& entry : cases) {
        EXPECT_EQ(ORVOrvantaNativeUI::consentDetail(entry.capability, entry.operation, entry.document, nameSpace),
                  entry.sentence);
    }
}
