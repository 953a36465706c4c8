/*
 * Native user-interface calls for hosted code. Each public function builds one payload record and
 * sends it with sendRecord to a fixed capability and operation. It then returns the decoded reply
 * or a single field of it. Every call needs an active request-handler binding, and errors arrive
 * as ORVOSCapabilityError. A payload that fails to encode fails before any request is made. The
 * progress functions share an identifier: beginProgress returns it, and updateProgress and
 * endProgress must pass it back.
 */
#include "ORVOSNativeUI.hpp"

#include "ORVOSFacadeCall.hpp"

namespace {

// Built once on first use; function-local statics are initialised in a thread-safe way. Both
// pickers share this list.
const std::vector<ORVOSNativeUIButton>& pickerButtons()
{
    static const std::vector<ORVOSNativeUIButton> buttons = {{"choose", "Choose", "default"},
                                                             {"cancel", "Cancel", "cancel"}};
    return buttons;
}

// Shows a window with one field and an empty message, and reads that field's value back by its id.
// For example, pickColor("Tint", "#FF0000") sends field "color" and returns values["color"].
std::optional<std::string> pick(const std::string& title, const std::string& initial, const std::string& id,
                                const std::string& label, ORVOSNativeUIFieldKind kind)
{
    const ORVOSNativeUIField field{id, label, kind, std::nullopt, initial, {}, false};
    const auto result = ORVOSFacadeCall::sendRecord<ORVOSNativeUIWindowResult>(
        "native-ui.window", "show", ORVOSNativeUIWindowPayload{title, "", {field}, pickerButtons()});
    // A cancel, or a reply that lacks the field, both give an empty optional, so callers cannot
    // tell the two cases apart.
    if (result.cancelled) return std::nullopt;
    const auto found = result.values.find(id);
    if (found == result.values.end()) return std::nullopt;
    return found->second;
}

} // namespace

ORVOSCapabilityTextPayload ORVOSNativeUI::alert(const std::string& title, const std::string& message)
{
    // Returns the decoded reply whole rather than a single field of it.
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityTextPayload>("native-ui.alert", "show",
                                                                   ORVOSCapabilityAlertPayload{title, message});
}

bool ORVOSNativeUI::confirm(const std::string& title, const std::string& message, const std::string& confirmTitle,
                            const std::string& cancelTitle)
{
    // Returns only the confirmed flag of the decoded reply.
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityConfirmationResult>(
               "native-ui.confirm", "show",
               ORVOSCapabilityConfirmationPayload{title, message, confirmTitle, cancelTitle})
        .confirmed;
}

ORVOSNativeUIWindowResult ORVOSNativeUI::showWindow(const std::string& title, const std::string& message,
                                                    const std::vector<ORVOSNativeUIField>& fields,
                                                    const std::vector<ORVOSNativeUIButton>& buttons)
{
    return ORVOSFacadeCall::sendRecord<ORVOSNativeUIWindowResult>(
        "native-ui.window", "show", ORVOSNativeUIWindowPayload{title, message, fields, buttons});
}

ORVOSNativeUIWindowResult ORVOSNativeUI::showSheet(const std::string& title, const std::string& message,
                                                   const std::vector<ORVOSNativeUIField>& fields,
                                                   const std::vector<ORVOSNativeUIButton>& buttons)
{
    // Uses the same payload as showWindow; only the capability name differs, so the declared
    // capability decides which one is allowed.
    return ORVOSFacadeCall::sendRecord<ORVOSNativeUIWindowResult>(
        "native-ui.sheet", "show", ORVOSNativeUIWindowPayload{title, message, fields, buttons});
}

ORVOSNativeUIContextMenuResult ORVOSNativeUI::registerContextMenu(const std::string& identifier,
                                                                  const std::string& title,
                                                                  const std::vector<ORVOSNativeUIMenuItem>& items)
{
    // Registration, show and unregister share one capability and are linked by the identifier
    // passed here.
    return ORVOSFacadeCall::sendRecord<ORVOSNativeUIContextMenuResult>(
        "native-ui.context-menu", "register", ORVOSNativeUIContextMenuRegistration{identifier, title, items});
}

std::optional<std::string> ORVOSNativeUI::showContextMenu(const std::string& identifier)
{
    // An empty selectedItemID in the reply is passed through unchanged.
    return ORVOSFacadeCall::sendRecord<ORVOSNativeUIMenuResult>("native-ui.context-menu", "show",
                                                                ORVOSNativeUIContextMenuIdentifier{identifier})
        .selectedItemID;
}

ORVOSNativeUIContextMenuResult ORVOSNativeUI::unregisterContextMenu(const std::string& identifier)
{
    return ORVOSFacadeCall::sendRecord<ORVOSNativeUIContextMenuResult>("native-ui.context-menu", "unregister",
                                                                       ORVOSNativeUIContextMenuIdentifier{identifier});
}

std::optional<std::string> ORVOSNativeUI::pickColor(const std::string& title, const std::string& initialHex)
{
    // The initial text is sent as given; the value that comes back is the application's text,
    // unchecked here.
    return pick(title, initialHex, "color", "Color", ORVOSNativeUIFieldKind::color);
}

std::optional<std::string> ORVOSNativeUI::pickFont(const std::string& title, const std::string& initialFont)
{
    return pick(title, initialFont, "font", "Font", ORVOSNativeUIFieldKind::font);
}

std::optional<std::string> ORVOSNativeUI::showMenu(const std::string& title,
                                                   const std::vector<ORVOSNativeUIMenuItem>& items)
{
    // Sent under its own capability, separate from the context menus.
    return ORVOSFacadeCall::sendRecord<ORVOSNativeUIMenuResult>("native-ui.menu", "show",
                                                                ORVOSNativeUIMenuPayload{title, items})
        .selectedItemID;
}

std::optional<std::string> ORVOSNativeUI::input(const std::string& title, const std::string& message,
                                                const std::string& placeholder, const std::string& defaultValue)
{
    // Returns the decoded value field as it stands.
    return ORVOSFacadeCall::sendRecord<ORVOSNativeUIInputResult>(
               "native-ui.dialog", "input", ORVOSNativeUIInputPayload{title, message, placeholder, defaultValue})
        .value;
}

std::string ORVOSNativeUI::beginProgress(const std::string& title, const std::string& message, bool indeterminate,
                                         double value)
{
    // The identifier returned here is what updateProgress and endProgress must pass back.
    return ORVOSFacadeCall::sendRecord<ORVOSNativeUIProgressBeginResult>(
               "native-ui.progress", "begin", ORVOSNativeUIProgressBeginPayload{title, message, indeterminate, value})
        .identifier;
}

void ORVOSNativeUI::updateProgress(const std::string& identifier, const std::optional<std::string>& message,
                                   std::optional<double> value, std::optional<bool> indeterminate)
{
    // The reply is not read.
    ORVOSCapabilityRuntime::request(
        "native-ui.progress", "update",
        ORVOSWire::encode(ORVOSNativeUIProgressUpdatePayload{identifier, message, value, indeterminate}));
}

void ORVOSNativeUI::endProgress(const std::string& identifier)
{
    // Like updateProgress, the reply is not decoded, but a failed request still throws.
    ORVOSCapabilityRuntime::request("native-ui.progress", "end",
                                    ORVOSWire::encode(ORVOSNativeUIProgressEndPayload{identifier}));
}
