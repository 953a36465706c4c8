/*
 * Declares the payload and result records for native dialogs, form windows, menus, context menus,
 * input prompts and progress panels, plus the field-kind enum and its text table. Each record has
 * defaulted member-wise equality and a wireFields tuple whose keys match the member names.
 * Payloads describe what to show, while results carry back a selection, entered values or a cancel
 * or confirm flag. The progress begin result, update payload and end payload each carry an
 * identifier string.
 */
#pragma once
// Records of the native user-interface capabilities: alerts, confirmations, form windows and
// sheets, menus, context menus, input dialogs and progress panels.
#include "Capabilities/ORVOSWire.hpp"

// Eight kinds; a field's kind defaults to text.
enum class ORVOSNativeUIFieldKind { text, secure, multiline, checkbox, choice, radio, color, font };

// Pairs each enumerator with its lower-case name, one entry per case in declaration order; a new
// enumerator should get a pair here too, or this table will not name it, and each text should stay
// unique.
template <> struct ORVOSWire::TextCases<ORVOSNativeUIFieldKind> {
    static constexpr std::pair<ORVOSNativeUIFieldKind, std::string_view> cases[] = {
        {ORVOSNativeUIFieldKind::text, "text"},           {ORVOSNativeUIFieldKind::secure, "secure"},
        {ORVOSNativeUIFieldKind::multiline, "multiline"}, {ORVOSNativeUIFieldKind::checkbox, "checkbox"},
        {ORVOSNativeUIFieldKind::choice, "choice"},       {ORVOSNativeUIFieldKind::radio, "radio"},
        {ORVOSNativeUIFieldKind::color, "color"},         {ORVOSNativeUIFieldKind::font, "font"},
    };
};

// kind defaults to text and required to false; placeholder and defaultValue may be absent, and
// options is an empty list by default.
struct ORVOSNativeUIField {
    std::string id;
    std::string label;
    ORVOSNativeUIFieldKind kind = ORVOSNativeUIFieldKind::text;
    std::optional<std::string> placeholder;
    std::optional<std::string> defaultValue;
    std::vector<std::string> options;
    bool required = false;
    bool operator==(const ORVOSNativeUIField&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("id", &ORVOSNativeUIField::id),
                                                  ORVOSWire::field("label", &ORVOSNativeUIField::label),
                                                  ORVOSWire::field("kind", &ORVOSNativeUIField::kind),
                                                  ORVOSWire::field("placeholder", &ORVOSNativeUIField::placeholder),
                                                  ORVOSWire::field("defaultValue", &ORVOSNativeUIField::defaultValue),
                                                  ORVOSWire::field("options", &ORVOSNativeUIField::options),
                                                  ORVOSWire::field("required", &ORVOSNativeUIField::required)};
};

struct ORVOSNativeUIButton {
    std::string id;
    std::string title;
    std::string role; // "default" or "cancel"
    bool operator==(const ORVOSNativeUIButton&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("id", &ORVOSNativeUIButton::id),
                                                  ORVOSWire::field("title", &ORVOSNativeUIButton::title),
                                                  ORVOSWire::field("role", &ORVOSNativeUIButton::role)};
};

// fields and buttons keep the order given; the record itself does not reject duplicate ids.
struct ORVOSNativeUIWindowPayload {
    std::string title;
    std::string message;
    std::vector<ORVOSNativeUIField> fields;
    std::vector<ORVOSNativeUIButton> buttons;
    bool operator==(const ORVOSNativeUIWindowPayload&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("title", &ORVOSNativeUIWindowPayload::title),
                                                  ORVOSWire::field("message", &ORVOSNativeUIWindowPayload::message),
                                                  ORVOSWire::field("fields", &ORVOSNativeUIWindowPayload::fields),
                                                  ORVOSWire::field("buttons", &ORVOSNativeUIWindowPayload::buttons)};
};

// values is a string-to-string map, so each key holds one value and keys iterate in sorted order;
// selectedButtonID may be absent and cancelled starts false.
struct ORVOSNativeUIWindowResult {
    std::optional<std::string> selectedButtonID;
    std::map<std::string, std::string> values;
    bool cancelled = false;
    bool operator==(const ORVOSNativeUIWindowResult&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("selectedButtonID", &ORVOSNativeUIWindowResult::selectedButtonID),
                   ORVOSWire::field("values", &ORVOSNativeUIWindowResult::values),
                   ORVOSWire::field("cancelled", &ORVOSNativeUIWindowResult::cancelled)};
};

// isEnabled is the only boolean in these records that defaults to true, so a default item is
// enabled.
struct ORVOSNativeUIMenuItem {
    std::string id;
    std::string title;
    bool isEnabled = true;
    bool operator==(const ORVOSNativeUIMenuItem&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("id", &ORVOSNativeUIMenuItem::id),
                                                  ORVOSWire::field("title", &ORVOSNativeUIMenuItem::title),
                                                  ORVOSWire::field("isEnabled", &ORVOSNativeUIMenuItem::isEnabled)};
};

// A menu is a title plus its items in the order given.
struct ORVOSNativeUIMenuPayload {
    std::string title;
    std::vector<ORVOSNativeUIMenuItem> items;
    bool operator==(const ORVOSNativeUIMenuPayload&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("title", &ORVOSNativeUIMenuPayload::title),
                                                  ORVOSWire::field("items", &ORVOSNativeUIMenuPayload::items)};
};

// selectedItemID is optional, so a default result carries no selection.
struct ORVOSNativeUIMenuResult {
    std::optional<std::string> selectedItemID;
    bool operator==(const ORVOSNativeUIMenuResult&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("selectedItemID", &ORVOSNativeUIMenuResult::selectedItemID)};
};

// Like ORVOSNativeUIMenuPayload but with an identifier, reusing ORVOSNativeUIMenuItem for its
// items.
struct ORVOSNativeUIContextMenuRegistration {
    std::string identifier;
    std::string title;
    std::vector<ORVOSNativeUIMenuItem> items;
    bool operator==(const ORVOSNativeUIContextMenuRegistration&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSNativeUIContextMenuRegistration::identifier),
                   ORVOSWire::field("title", &ORVOSNativeUIContextMenuRegistration::title),
                   ORVOSWire::field("items", &ORVOSNativeUIContextMenuRegistration::items)};
};

// Carries only the identifier of a context menu, under the same wire key as the registration's
// identifier.
struct ORVOSNativeUIContextMenuIdentifier {
    std::string identifier;
    bool operator==(const ORVOSNativeUIContextMenuIdentifier&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSNativeUIContextMenuIdentifier::identifier)};
};

// The result is a single required text.
struct ORVOSNativeUIContextMenuResult {
    std::string text;
    bool operator==(const ORVOSNativeUIContextMenuResult&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("text", &ORVOSNativeUIContextMenuResult::text)};
};

// All four members are required strings, unlike ORVOSNativeUIField, where placeholder and
// defaultValue are optional; an empty string is the only way to leave one blank.
struct ORVOSNativeUIInputPayload {
    std::string title;
    std::string message;
    std::string placeholder;
    std::string defaultValue;
    bool operator==(const ORVOSNativeUIInputPayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("title", &ORVOSNativeUIInputPayload::title),
                   ORVOSWire::field("message", &ORVOSNativeUIInputPayload::message),
                   ORVOSWire::field("placeholder", &ORVOSNativeUIInputPayload::placeholder),
                   ORVOSWire::field("defaultValue", &ORVOSNativeUIInputPayload::defaultValue)};
};

// value is optional and cancelled starts false, so a default result has neither a value nor a
// cancel.
struct ORVOSNativeUIInputResult {
    std::optional<std::string> value;
    bool cancelled = false;
    bool operator==(const ORVOSNativeUIInputResult&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("value", &ORVOSNativeUIInputResult::value),
                                                  ORVOSWire::field("cancelled", &ORVOSNativeUIInputResult::cancelled)};
};

struct ORVOSNativeUIProgressBeginPayload {
    std::string title;
    std::string message;
    // A default begin payload is determinate with value 0; no range for value is fixed here.
    bool isIndeterminate = false;
    double value = 0;
    bool operator==(const ORVOSNativeUIProgressBeginPayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("title", &ORVOSNativeUIProgressBeginPayload::title),
                   ORVOSWire::field("message", &ORVOSNativeUIProgressBeginPayload::message),
                   ORVOSWire::field("isIndeterminate", &ORVOSNativeUIProgressBeginPayload::isIndeterminate),
                   ORVOSWire::field("value", &ORVOSNativeUIProgressBeginPayload::value)};
};

struct ORVOSNativeUIProgressBeginResult {
    // Holds one identifier string, under the same wire key the update and end payloads use.
    std::string identifier;
    bool operator==(const ORVOSNativeUIProgressBeginResult&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSNativeUIProgressBeginResult::identifier)};
};

// Every member but identifier is optional, so an update can carry any subset of message, value and
// isIndeterminate.
struct ORVOSNativeUIProgressUpdatePayload {
    std::string identifier;
    std::optional<std::string> message;
    std::optional<double> value;
    std::optional<bool> isIndeterminate;
    bool operator==(const ORVOSNativeUIProgressUpdatePayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSNativeUIProgressUpdatePayload::identifier),
                   ORVOSWire::field("message", &ORVOSNativeUIProgressUpdatePayload::message),
                   ORVOSWire::field("value", &ORVOSNativeUIProgressUpdatePayload::value),
                   ORVOSWire::field("isIndeterminate", &ORVOSNativeUIProgressUpdatePayload::isIndeterminate)};
};

// Only the identifier, as in ORVOSNativeUIProgressBeginResult.
struct ORVOSNativeUIProgressEndPayload {
    std::string identifier;
    bool operator==(const ORVOSNativeUIProgressEndPayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSNativeUIProgressEndPayload::identifier)};
};

// Title and message only; no result record for alerts is declared here.
struct ORVOSCapabilityAlertPayload {
    std::string title;
    std::string message;
    bool operator==(const ORVOSCapabilityAlertPayload&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("title", &ORVOSCapabilityAlertPayload::title),
                                                  ORVOSWire::field("message", &ORVOSCapabilityAlertPayload::message)};
};

// The two button titles are plain required strings.
struct ORVOSCapabilityConfirmationPayload {
    std::string title;
    std::string message;
    std::string confirmTitle;
    std::string cancelTitle;
    bool operator==(const ORVOSCapabilityConfirmationPayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("title", &ORVOSCapabilityConfirmationPayload::title),
                   ORVOSWire::field("message", &ORVOSCapabilityConfirmationPayload::message),
                   ORVOSWire::field("confirmTitle", &ORVOSCapabilityConfirmationPayload::confirmTitle),
                   ORVOSWire::field("cancelTitle", &ORVOSCapabilityConfirmationPayload::cancelTitle)};
};

// confirmed starts false, so a default result reads as not confirmed.
struct ORVOSCapabilityConfirmationResult {
    bool confirmed = false;
    bool operator==(const ORVOSCapabilityConfirmationResult&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("confirmed", &ORVOSCapabilityConfirmationResult::confirmed)};
};
