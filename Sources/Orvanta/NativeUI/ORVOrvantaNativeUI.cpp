/*
 * Dispatches native UI requests named by a capability and operation pair, in two passes:
 * consentDetail decodes and checks a payload and returns the text describing what will happen, and
 * perform decodes it again, runs the work through onMain and returns the encoded result. Progress
 * panels and context menus live in two process-wide maps, keyed by a generated id and by namespace
 * plus menu id, and each entry records its owning namespace. Progress update and end, and
 * context-menu show and unregister, succeed only after a matching begin or register from the same
 * namespace.
 */
#include "NativeUI/ORVOrvantaNativeUI.hpp"

#include "NativeUI/NativeProgressPanelController.hpp"
#include "NativeUI/ORVNativeUIError.hpp"
#include "NativeUI/ORVNativeUIPresentation.hpp"
#include "NativeUI/ORVNativeUIValidation.hpp"
#include "Shell/OrvantaOnMain.hpp"
#include "Shell/OrvantaPlatformWording.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>

namespace {

using Error = ORVNativeUIError::Case;
using Bytes = std::vector<std::uint8_t>;

// consentDetail refuses any payload over 49152 bytes before matching the operation; dialog input
// has its own 8192-byte cap, checked in both consentDetail and perform.
constexpr std::size_t consentPayloadLimit = 49152;
constexpr std::size_t inputPayloadLimit = 8192;
// The panel limit is counted over all libraries together, since the progress store is shared.
constexpr std::size_t progressPanelLimit = 16;
// Context menus are capped at 32 per namespace and 128 across all namespaces; re-registering an
// existing menu is not counted.
constexpr std::size_t contextMenusPerLibrary = 32;
constexpr std::size_t contextMenusInAll = 128;

enum class Operation {
    windowShow,
    sheetShow,
    contextMenuRegister,
    contextMenuShow,
    contextMenuUnregister,
    menuShow,
    dialogInput,
    progressBegin,
    progressUpdate,
    progressEnd,
};

// Lowers ASCII letters byte by byte through std::tolower; each byte is cast to unsigned char first
// so values above 127 are not passed as negative numbers.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Both names are compared without letter case, so 'Native-UI.Window' with 'SHOW' selects
// windowShow; any pair not in the table throws unsupportedOperation.
Operation match(const std::string& capability, const std::string& operation)
{
    static const std::map<std::pair<std::string, std::string>, Operation> table = {
        {{"native-ui.window", "show"}, Operation::windowShow},
        {{"native-ui.sheet", "show"}, Operation::sheetShow},
        {{"native-ui.context-menu", "register"}, Operation::contextMenuRegister},
        {{"native-ui.context-menu", "show"}, Operation::contextMenuShow},
        {{"native-ui.context-menu", "unregister"}, Operation::contextMenuUnregister},
        {{"native-ui.menu", "show"}, Operation::menuShow},
        {{"native-ui.dialog", "input"}, Operation::dialogInput},
        {{"native-ui.progress", "begin"}, Operation::progressBegin},
        {{"native-ui.progress", "update"}, Operation::progressUpdate},
        {{"native-ui.progress", "end"}, Operation::progressEnd},
    };
    const auto found = table.find({lowered(capability), lowered(operation)});
    if (found == table.end()) {
        throw ORVNativeUIError(Error::unsupportedOperation);
    }
    return found->second;
}

// Any exception from ORVOSWire::decode is replaced by invalidPayload, so callers see one error for
// every malformed payload.
template <class Message> Message decoded(const Bytes& payload)
{
    try {
        return ORVOSWire::decode<Message>(payload);
    } catch (...) {
        throw ORVNativeUIError(Error::invalidPayload);
    }
}

// The stores below are touched on the GUI thread only.
struct PanelDeleter {
    // Deletion is deferred with deleteLater because an entry can be erased from inside the panel's
    // own close handling, through the onClose callback set in beginProgress.
    void operator()(NativeProgressPanelController* panel) const { panel->deleteLater(); }
};

struct ProgressEntry {
    std::string nameSpace;
    std::unique_ptr<NativeProgressPanelController, PanelDeleter> controller;
};

// Progress entries are keyed by the lowercase id that beginProgress generates; the owning
// namespace is stored beside the panel and compared exactly.
std::map<std::string, ProgressEntry>& progressStore()
{
    static std::map<std::string, ProgressEntry> entries;
    return entries;
}

struct ContextMenuEntry {
    std::string nameSpace;
    std::string title;
    std::vector<ORVOSNativeUIMenuItem> items;
};

std::map<std::string, ContextMenuEntry>& contextMenuStore()
{
    static std::map<std::string, ContextMenuEntry> entries;
    return entries;
}

// Both parts are lowered, so 'Lib' with 'Files' and 'lib' with 'FILES' give the same key
// 'lib::files'.
std::string menuKey(const std::string& nameSpace, const std::string& identifier)
{
    return lowered(nameSpace) + "::" + lowered(identifier);
}

bool progressSessionIsOwned(const std::string& identifier, const std::string& nameSpace)
{
    const auto found = progressStore().find(identifier);
    return found != progressStore().end() && found->second.nameSpace == nameSpace;
}

// The ownership check runs through onMain, like the store changes in perform, and an unknown or
// foreign session throws invalidProgressSession.
void requireOwnedSession(const std::string& identifier, const std::string& nameSpace)
{
    if (!onMain([&] { return progressSessionIsOwned(identifier, nameSpace); })) {
        throw ORVNativeUIError(Error::invalidProgressSession);
    }
}

// Only the key is tested, so namespaces that differ just in letter case match here;
// registeredContextMenu and unregisterContextMenu also compare the stored namespace exactly.
bool contextMenuIsOwned(const std::string& identifier, const std::string& nameSpace)
{
    return contextMenuStore().count(menuKey(nameSpace, identifier)) > 0;
}

// The limit is checked before a panel is made, so a seventeenth concurrent panel fails with
// tooManyProgressPanels.
ORVOSNativeUIProgressBeginResult beginProgress(const ORVOSNativeUIProgressBeginPayload& request,
                                               const std::string& nameSpace)
{
    auto& store = progressStore();
    if (store.size() >= progressPanelLimit) {
        throw ORVNativeUIError(Error::tooManyProgressPanels);
    }
    // The id is a random UUID in lowercase without braces, the same form the store is keyed by.
    const std::string identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
    // The close callback captures only the id and erases it from the store, so closing the window
    // by hand ends the session and releases the panel.
    auto* panel = new NativeProgressPanelController(QString::fromStdString(request.title),
                                                    QString::fromStdString(request.message),
                                                    QString::fromStdString(nameSpace), request.isIndeterminate,
                                                    request.value, [identifier] { progressStore().erase(identifier); });
    store.emplace(identifier, ProgressEntry{nameSpace, {panel, PanelDeleter()}});
    // Without a primary screen the panel keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        panel->move(screen->availableGeometry().center() - panel->rect().center());
    }
    panel->show();
    panel->activateWindow();
    return {identifier};
}

void updateProgress(const ORVOSNativeUIProgressUpdatePayload& request, const std::string& nameSpace)
{
    if (!progressSessionIsOwned(request.identifier, nameSpace)) {
        throw ORVNativeUIError(Error::invalidProgressSession);
    }
    std::optional<QString> message;
    if (request.message) {
        message = QString::fromStdString(*request.message);
    }
    // at cannot throw here because the ownership check above found the entry in the same call.
    progressStore().at(request.identifier).controller->update(message, request.value, request.isIndeterminate);
}

void endProgress(const std::string& identifier, const std::string& nameSpace)
{
    if (!progressSessionIsOwned(identifier, nameSpace)) {
        throw ORVNativeUIError(Error::invalidProgressSession);
    }
    // The entry is extracted before close so the onClose callback's erase finds nothing, and the
    // node's deleter schedules deletion only when it leaves scope after close returns.
    auto node = progressStore().extract(identifier);
    node.mapped().controller->close();
}

ORVOSNativeUIContextMenuResult registerContextMenu(const ORVOSNativeUIContextMenuRegistration& request,
                                                   const std::string& nameSpace)
{
    auto& store = contextMenuStore();
    const std::string key = menuKey(nameSpace, request.identifier);
    // A menu already under this key may be replaced without counting against either limit; a new
    // one fails when its namespace holds 32 or the store holds 128.
    const bool present = store.count(key) > 0;
    const auto owned = std::count_if(store.begin(), store.end(),
                                     [&](const auto& entry) { return entry.second.nameSpace == nameSpace; });
    if (!present && (static_cast<std::size_t>(owned) >= contextMenusPerLibrary || store.size() >= contextMenusInAll)) {
        throw ORVNativeUIError(Error::tooManyContextMenus);
    }
    // Assignment replaces any earlier entry for the key, including its owner, title and items.
    store[key] = ContextMenuEntry{nameSpace, request.title, request.items};
    return {"Context menu registered."};
}

ContextMenuEntry registeredContextMenu(const std::string& identifier, const std::string& nameSpace)
{
    const auto found = contextMenuStore().find(menuKey(nameSpace, identifier));
    // The identifier format is checked here because perform passes the show request on without
    // validating it.
    if (!ORVNativeUIValidation::isIdentifier(identifier) || found == contextMenuStore().end() ||
        found->second.nameSpace != nameSpace) {
        throw ORVNativeUIError(Error::invalidContextMenu);
    }
    return found->second;
}

ORVOSNativeUIContextMenuResult unregisterContextMenu(const std::string& identifier, const std::string& nameSpace)
{
    const auto found = contextMenuStore().find(menuKey(nameSpace, identifier));
    if (found == contextMenuStore().end() || found->second.nameSpace != nameSpace) {
        throw ORVNativeUIError(Error::invalidContextMenu);
    }
    contextMenuStore().erase(found);
    return {"Context menu unregistered."};
}

// Only the fixed start of a sentence passes through OrvantaPlatformWording::worded; titles and
// library names are appended afterwards unchanged.
std::string worded(const char* text) { return OrvantaPlatformWording::worded(QString::fromUtf8(text)).toStdString(); }

template <class Record> Bytes encoded(const Record& record) { return ORVOSWire::encode(record); }

// The reply for update and end is the two bytes '{' and '}'.
Bytes emptyReply() { return {'{', '}'}; }

} // namespace

std::string ORVOrvantaNativeUI::consentDetail(const std::string& capability, const std::string& operation,
                                              const Bytes& payload, const std::string& nameSpace)
{
    if (payload.size() > consentPayloadLimit) {
        throw ORVNativeUIError(Error::payloadTooLarge);
    }
    // The namespace is wrapped in typographic single quotes, giving text such as library ‘tools’.
    const std::string library = "library \u2018" + nameSpace + "\u2019";
    switch (match(capability, operation)) {
    case Operation::windowShow: {
        const auto request = decoded<ORVOSNativeUIWindowPayload>(payload);
        ORVNativeUIValidation::validate(request);
        const std::string controls = request.fields.empty()
            ? std::string("no input controls")
            : std::to_string(request.fields.size()) + " input control(s)";
        return worded("Display a native macOS window titled \u2018") + request.title + "\u2019 for " + library +
            " with " + controls +
            ". It will identify the requesting library in the window. Submitted field values will be returned to "
            "that library.";
    }
    case Operation::sheetShow:
        ORVNativeUIValidation::validate(decoded<ORVOSNativeUIWindowPayload>(payload));
        return worded("Display a native macOS form sheet attached to the active parent window for ") + library +
            ". Submitted field values will be returned to that library.";
    case Operation::contextMenuRegister: {
        const auto request = decoded<ORVOSNativeUIContextMenuRegistration>(payload);
        ORVNativeUIValidation::validate(request);
        return "Register a temporary context menu named \u2018" + request.identifier + "\u2019 with " +
            std::to_string(request.items.size()) + " item(s) for " + library +
            " until the host process exits or the menu is unregistered.";
    }
    // Show and unregister share one check: the id must be well formed and registered under this
    // namespace's key, tested through onMain.
    case Operation::contextMenuShow:
    case Operation::contextMenuUnregister: {
        const auto request = decoded<ORVOSNativeUIContextMenuIdentifier>(payload);
        if (!ORVNativeUIValidation::isIdentifier(request.identifier) ||
            !onMain([&] { return contextMenuIsOwned(request.identifier, nameSpace); })) {
            throw ORVNativeUIError(Error::invalidContextMenu);
        }
        // match is called again to tell the two merged cases apart.
        if (match(capability, operation) == Operation::contextMenuShow) {
            return "Display the registered context menu \u2018" + request.identifier + "\u2019 for " + library + ".";
        }
        return "Unregister the context menu \u2018" + request.identifier + "\u2019 owned by " + library + ".";
    }
    case Operation::menuShow: {
        const auto request = decoded<ORVOSNativeUIMenuPayload>(payload);
        ORVNativeUIValidation::validate(request);
        return worded("Display a native macOS menu for ") + library + " containing " +
            std::to_string(request.items.size()) + " item(s). The selected item identifier will be returned.";
    }
    case Operation::dialogInput: {
        // This tighter cap applies on top of the general one checked above.
        if (payload.size() > inputPayloadLimit) {
            throw ORVNativeUIError(Error::payloadTooLarge);
        }
        const auto request = decoded<ORVOSNativeUIInputPayload>(payload);
        ORVNativeUIValidation::validate(request);
        return "Display a native text-input dialog for " + library + " titled \u2018" + request.title +
            "\u2019. The entered text will be returned to that library.";
    }
    case Operation::progressBegin: {
        const auto request = decoded<ORVOSNativeUIProgressBeginPayload>(payload);
        ORVNativeUIValidation::validateBegin(request);
        return "Open a non-modal native progress panel for " + library + " titled \u2018" + request.title +
            "\u2019. The panel remains visible until the library closes it or the user closes its window.";
    }
    case Operation::progressUpdate: {
        const auto request = decoded<ORVOSNativeUIProgressUpdatePayload>(payload);
        ORVNativeUIValidation::validate(request);
        requireOwnedSession(request.identifier, nameSpace);
        return "Update a progress panel previously opened by this library.";
    }
    // End has no validate step; the only check is that the named session belongs to this
    // namespace.
    case Operation::progressEnd:
        requireOwnedSession(decoded<ORVOSNativeUIProgressEndPayload>(payload).identifier, nameSpace);
        return "Close a progress panel previously opened by this library.";
    }
    // Reached only if match returns a value not handled above.
    throw ORVNativeUIError(Error::unsupportedOperation);
}

// Returns true only for a progress update or end naming a session this namespace owns; other
// capabilities and verbs give false, and a bad payload or foreign session throws instead of
// returning false.
bool ORVOrvantaNativeUI::isProgressContinuation(const std::string& capability, const std::string& operation,
                                                const Bytes& payload, const std::string& nameSpace)
{
    if (lowered(capability) != "native-ui.progress") {
        return false;
    }
    const std::string verb = lowered(operation);
    if (verb == "update") {
        const auto request = decoded<ORVOSNativeUIProgressUpdatePayload>(payload);
        ORVNativeUIValidation::validate(request);
        requireOwnedSession(request.identifier, nameSpace);
        return true;
    }
    if (verb == "end") {
        requireOwnedSession(decoded<ORVOSNativeUIProgressEndPayload>(payload).identifier, nameSpace);
        return true;
    }
    return false;
}

// Each branch decodes the payload again rather than relying on consentDetail, then does the GUI
// and store work inside onMain and encodes what it returns.
Bytes ORVOrvantaNativeUI::perform(const std::string& capability, const std::string& operation, const Bytes& payload,
                                  const std::string& nameSpace)
{
    const QString requester = QString::fromStdString(nameSpace);
    switch (match(capability, operation)) {
    case Operation::windowShow:
    case Operation::sheetShow: {
        const auto request = decoded<ORVOSNativeUIWindowPayload>(payload);
        ORVNativeUIValidation::validate(request);
        // match runs again to pick the sheet; a sheet with no active window throws
        // parentWindowUnavailable from inside the onMain work.
        const bool sheet = match(capability, operation) == Operation::sheetShow;
        return encoded(onMain([&] {
            return sheet ? ORVNativeUIPresentation::presentSheet(request, requester)
                         : ORVNativeUIPresentation::presentWindow(request, requester);
        }));
    }
    case Operation::contextMenuRegister: {
        const auto request = decoded<ORVOSNativeUIContextMenuRegistration>(payload);
        ORVNativeUIValidation::validate(request);
        return encoded(onMain([&] { return registerContextMenu(request, nameSpace); }));
    }
    case Operation::contextMenuShow: {
        const auto request = decoded<ORVOSNativeUIContextMenuIdentifier>(payload);
        // The entry is copied out of the store before the menu runs, and a registered menu always
        // opens at the pointer.
        return encoded(onMain([&] {
            const ContextMenuEntry entry = registeredContextMenu(request.identifier, nameSpace);
            return ORVNativeUIPresentation::presentMenu({entry.title, entry.items}, requester, true);
        }));
    }
    case Operation::contextMenuUnregister: {
        const auto request = decoded<ORVOSNativeUIContextMenuIdentifier>(payload);
        return encoded(onMain([&] { return unregisterContextMenu(request.identifier, nameSpace); }));
    }
    case Operation::menuShow: {
        const auto request = decoded<ORVOSNativeUIMenuPayload>(payload);
        ORVNativeUIValidation::validate(request);
        return encoded(onMain([&] { return ORVNativeUIPresentation::presentMenu(request, requester, false); }));
    }
    case Operation::dialogInput: {
        if (payload.size() > inputPayloadLimit) {
            throw ORVNativeUIError(Error::payloadTooLarge);
        }
        const auto request = decoded<ORVOSNativeUIInputPayload>(payload);
        ORVNativeUIValidation::validate(request);
        return encoded(onMain([&] { return ORVNativeUIPresentation::presentInput(request, requester); }));
    }
    case Operation::progressBegin: {
        const auto request = decoded<ORVOSNativeUIProgressBeginPayload>(payload);
        ORVNativeUIValidation::validateBegin(request);
        return encoded(onMain([&] { return beginProgress(request, nameSpace); }));
    }
    case Operation::progressUpdate: {
        const auto request = decoded<ORVOSNativeUIProgressUpdatePayload>(payload);
        ORVNativeUIValidation::validate(request);
        // Update and end have no result record, so they answer with the empty reply.
        onMain([&] { updateProgress(request, nameSpace); });
        return emptyReply();
    }
    case Operation::progressEnd: {
        const auto request = decoded<ORVOSNativeUIProgressEndPayload>(payload);
        onMain([&] { endProgress(request.identifier, nameSpace); });
        return emptyReply();
    }
    }
    throw ORVNativeUIError(Error::unsupportedOperation);
}

// Looks the panel up by its exact id without onMain, returning null for an unknown id; the pointer
// stays owned by the store.
NativeProgressPanelController* ORVOrvantaNativeUI::progressPanel(const std::string& identifier)
{
    const auto found = progressStore().find(identifier);
    return found == progressStore().end() ? nullptr : found->second.controller.get();
}
