/*
 * Lists every operating-system operation a native library may request, as capability and operation
 * pairs with a description each. The list is a constexpr array, so it can be read at compile time
 * as well as at run time. Each of the 58 pairs appears once, and the capabilities cover 25
 * distinct groups, some of them spread over non-adjacent rows. ORVOSCatalogueContains answers
 * whether an exact pair is listed, and callers such as the package writer walk the array directly.
 */
#pragma once
// The closed list of operating-system operations a native library may ask the application for.
// Both sides of the capability contract read this one table.
#include <array>
#include <string_view>

// One permitted operation, held as views of string literals that live for the whole program.
struct ORVOSCatalogueEntry {
    // The capability group, such as "network.https"; it repeats across rows and is not always on
    // adjacent rows, as "devices.game-controller" shows.
    std::string_view capability;
    // The action within the capability; only the pair of capability and operation identifies an
    // entry.
    std::string_view operation;
    // The description is text for people and plays no part in lookup.
    std::string_view description; // as written; shown through BasicPlatformWording::adapted
};

// The version of this catalogue, kept separately from the entries.
inline constexpr std::string_view ORVOSCatalogueVersion = "1.0.0";

// The count 58 is part of the type. More initialisers than 58 do not compile, and fewer would
// leave trailing default entries, so the number must change together with the list.
inline constexpr std::array<ORVOSCatalogueEntry, 58> ORVOSCatalogueEntries{{
    {"system.info", "read", "Read a small, non-identifying set of OS version and architecture details."},
    {"files.user-selected", "read-text", "Read one text file selected by the user in an Open panel."},
    {"files.user-selected", "write-text", "Write text to a destination selected by the user in a Save panel."},
    {"files.user-selected", "read-data", "Read bounded binary data from one file selected by the user."},
    {"files.user-selected", "write-data", "Write bounded binary data to a destination selected by the user."},
    {"files.user-selected", "list-directory",
     "List a bounded, non-recursive summary of a folder selected by the user."},
    {"files.bookmarks", "select",
     "Create a persistent security-scoped bookmark for one file or folder selected by the user."},
    {"files.bookmarks", "list", "List persistent file/folder bookmarks owned by the calling library."},
    {"files.bookmarks", "read",
     "Read bounded file data through a persistent bookmark and optional safe relative path."},
    {"files.bookmarks", "write",
     "Write bounded file data through a persistent bookmark and optional safe relative path."},
    {"files.bookmarks", "list-directory", "List immediate, non-hidden entries under a bookmarked folder."},
    {"files.bookmarks", "revoke", "Revoke a persistent bookmark owned by the calling library."},
    {"network.https", "get", "Fetch a bounded HTTPS response through the Orvanta capability broker."},
    {"network.https", "post", "Send a bounded HTTPS POST body; consent is request-scoped and cannot be remembered."},
    {"network.https", "request",
     "Perform a bounded HTTPS request with a safe method allowlist, caller headers and a structured status/header/body "
     "response."},
    {"network.https", "download",
     "Download a bounded HTTPS response to a destination selected in a native Save panel."},
    {"network.https", "upload",
     "Upload one user-selected file to an exact HTTPS destination using a bounded POST or PUT request."},
    {"network.websocket", "connect", "Open a library-owned secure WebSocket connection to an exact WSS endpoint."},
    {"network.websocket", "send",
     "Send one bounded text or binary WebSocket message through a connection owned by this library."},
    {"network.websocket", "receive", "Receive one bounded WebSocket message with a bounded timeout."},
    {"network.websocket", "close", "Close a WebSocket connection owned by this library."},
    {"notifications.local", "show", "Post an immediate local notification and return its identifier."},
    {"notifications.local", "schedule", "Schedule a one-shot local notification up to seven days in the future."},
    {"notifications.local", "update", "Replace a pending or delivered notification owned by this library."},
    {"notifications.local", "dismiss", "Remove a pending or delivered notification by its identifier."},
    {"system.power", "read", "Read non-identifying battery charge and external-power state."},
    {"system.display", "list", "List display names, dimensions and scaling information."},
    {"clipboard.text", "read", "Read text from the system clipboard; each read requires fresh approval."},
    {"clipboard.text", "write", "Replace clipboard text after showing the value to the user for approval."},
    {"clipboard.text", "clear", "Clear the system clipboard after fresh user approval."},
    {"applications.open", "url", "Open an HTTP, HTTPS or mailto URL in its registered application."},
    {"applications.open", "reveal-selected-file", "Reveal a user-selected file or folder in Finder."},
    {"applications.open", "launch-selected-app", "Launch an application selected by the user in an Open panel."},
    {"sharing.sheet", "show", "Present the native macOS share sheet for bounded text selected by the caller."},
    {"audio.system", "beep", "Play the standard system alert sound; no arbitrary audio file access."},
    {"native-ui.alert", "show", "Present a native alert with caller-provided bounded text."},
    {"native-ui.confirm", "show", "Present a native confirmation dialog and return the user's choice."},
    {"devices.game-controller", "list",
     "List controller names and profile types currently exposed by macOS GameController."},
    {"native-ui.window", "show",
     "Present a native modal window with bounded text, secure, multiline, checkbox, choice, radio, color and font "
     "controls."},
    {"native-ui.sheet", "show", "Present a native form sheet attached to the active application window."},
    {"native-ui.context-menu", "register", "Register a bounded, library-owned native context menu definition."},
    {"native-ui.context-menu", "show", "Present a previously registered native context menu."},
    {"native-ui.context-menu", "unregister", "Remove a context menu definition owned by this library."},
    {"native-ui.menu", "show", "Present a native macOS menu and return the selected item identifier."},
    {"native-ui.dialog", "input",
     "Present a native single-value input dialog and return the entered text or cancellation."},
    {"native-ui.progress", "begin",
     "Open a non-modal, library-owned native progress panel and return a session identifier."},
    {"native-ui.progress", "update",
     "Update a progress panel created by the same library; session authorization is inherited from begin."},
    {"native-ui.progress", "end",
     "Close a progress panel created by the same library; session authorization is inherited from begin."},
    {"devices.game-controller", "read-input",
     "Read current button values and analog stick/trigger positions for connected controllers."},
    {"audio.media", "list-devices", "List CoreAudio endpoint names without accessing audio content."},
    {"audio.media", "play-selected", "Play one user-selected audio file up to 20 MiB."},
    {"audio.media", "stop-playback", "Stop audio playback owned by the requesting library."},
    {"audio.media", "record-to-file", "Record microphone input to a user-selected M4A file for at most 15 minutes."},
    {"audio.media", "stop-recording", "Stop and finalize a microphone recording owned by the requesting library."},
    {"devices.usb", "list", "List up to 128 connected USB device summaries without serials or device access."},
    {"devices.bluetooth", "list-paired",
     "List up to 128 already-paired Bluetooth device names and connection states without scanning."},
    {"devices.camera", "list", "List up to 32 available camera names and connection states without capturing images."},
    {"devices.camera", "capture-still",
     "Capture one JPEG from the default camera, capped at 1.5 MiB, with macOS Camera permission."},
}};

// True when the pair, already normalised, is one of the 58.
constexpr bool ORVOSCatalogueContains(std::string_view capability, std::string_view operation)
{
    // The scan is linear over all 58 entries with exact byte comparison. ("network.https", "post")
    // matches, while ("Network.HTTPS", "post") and ("network.https", "put") do not.
    for (const auto& entry : ORVOSCatalogueEntries)
        if (entry.capability == capability && entry.operation == operation) return true;
    // Reached only when no row matches both texts.
    return false;
}
