/*
 * Builds, on first use, the fixed list of manifest capability options: each entry pairs a
 * capability identifier with a short title and a longer description. Only the description passes
 * through the platform wording helper; identifiers and titles are converted from UTF-8 unchanged.
 * Every caller gets a reference to the same list, built once and never changed afterwards.
 */
#include "LibraryPackageManifestEditor/PackageManifestCapabilityOptions.hpp"

#include "Shell/OrvantaPlatformWording.hpp"

// Returns a reference to a function-local static, so it stays valid for the rest of the program
// and all callers share one vector rather than a copy each.
const std::vector<PackageManifestCapabilityOption>& PackageManifestCapabilityOptions::all()
{
    // The lambda runs only on the first call, and C++ guarantees this initialization happens once
    // even when several threads call all() at the same time; later calls go straight to the
    // return.
    static const std::vector<PackageManifestCapabilityOption> options = [] {
        // Each row holds identifier, title and description in that order. The compiler sizes the
        // outer array from the initializer, so adding a capability means adding one row here. Row
        // order becomes the order of the returned list.
        const char* rows[][3] = {
            {"system.info", "System information",
             "Read non-identifying macOS version, architecture and ORV version details."},
            {"system.power", "Battery and power", "Read battery charge, charging state and external-power status."},
            {"system.display", "Displays", "Read screen names, dimensions, scaling and primary-display status."},
            {"clipboard.text", "Text clipboard",
             "Read, write or clear clipboard text. Every operation always asks for fresh approval."},
            {"applications.open", "Open applications and locations",
             "Open approved web/mail links, reveal a user-selected Finder item, or launch a user-selected app."},
            {"sharing.sheet", "Native sharing",
             "Present the macOS share sheet with bounded text after fresh approval."},
            {"files.user-selected", "User-selected files",
             "Read/write text or binary files and list one selected folder. Binary transfers are capped at 512 KiB; "
             "folder listing is non-recursive."},
            {"files.bookmarks", "Persistent file bookmarks",
             "Create user-selected security-scoped file/folder bookmarks, list/revoke them, and read/write or list "
             "safe relative paths later. Bookmarks are private to this library."},
            {"network.https", "HTTPS requests and transfers",
             "Bounded GET/POST plus structured GET/HEAD/POST/PUT/PATCH/DELETE/OPTIONS requests, downloads to a Save "
             "panel and uploads from a user-selected file. HTTPS redirects are refused."},
            {"network.websocket", "Secure WebSockets",
             "Open WSS sessions, send/receive bounded text or binary messages, and close library-owned sessions. "
             "Outbound messages require fresh approval."},
            {"notifications.local", "Local notifications",
             "Show, schedule, update or dismiss library-owned notifications. Every operation requires fresh approval; "
             "scheduling is limited to seven days."},
            {"audio.system", "System audio", "Play the standard macOS alert sound."},
            {"native-ui.alert", "Native alerts", "Show a bounded native macOS alert."},
            {"native-ui.confirm", "Native confirmations",
             "Show a native confirmation dialog and return the user's choice."},
            {"native-ui.window", "Native form windows",
             "Show native forms with text, secure, multiline, checkbox, choice, radio, color and font controls; return "
             "entered values."},
            {"native-ui.sheet", "Native form sheets",
             "Present a form sheet attached to the active parent application window."},
            {"native-ui.context-menu", "Registered context menus",
             "Register, show and remove library-owned native context menus."},
            {"native-ui.menu", "Native menus", "Show a native macOS menu and return the selected item."},
            {"native-ui.dialog", "Native input dialogs",
             "Show a native single-line input dialog and return text or cancellation."},
            {"native-ui.progress", "Native progress panels",
             "Open and update library-owned non-modal progress panels; updates are authorized by their active "
             "session."},
            {"audio.media", "Audio playback and recording",
             "Play a user-selected audio file, record microphone input to a user-selected M4A file, and list audio "
             "endpoints. Microphone use requires macOS permission."},
            {"devices.game-controller", "Game controllers",
             "List controllers and read current button/analog-axis snapshots through Apple's GameController "
             "framework."},
            {"devices.usb", "USB devices",
             "List connected USB device names and vendor/product identifiers; no serial numbers or device contents."},
            {"devices.bluetooth", "Paired Bluetooth devices",
             "List already-paired Bluetooth names and connection states; no discovery scan or device control."},
            {"devices.camera", "Camera",
             "List cameras or capture one still image after explicit Orvanta consent and macOS Camera permission."},
        };
        // Filled as a local and returned, so the static is initialized only from the complete
        // table.
        std::vector<PackageManifestCapabilityOption> table;
        // Braces fill the option's three fields in declaration order from row[0], row[1] and
        // row[2]. Only row[2] is reworded, so the identifier stays exactly as spelled in the row.
        // Rows with the same identifier would both be kept, since nothing here checks for
        // duplicates.
        for (const auto& row : rows)
            table.push_back({QString::fromUtf8(row[0]), QString::fromUtf8(row[1]),
                             OrvantaPlatformWording::worded(QString::fromUtf8(row[2]))});
        // The table is returned by value from the lambda to initialize the static.
        return table;
    }();
    // After the first call this only hands back the already built list, with no rebuilding or
    // rewording.
    return options;
}
