// The System members of the system itself, its interface and its devices: information, power,
// displays, clipboard, applications, native dialogs, windows, menus and progress panels,
// controllers, audio, USB and Bluetooth devices and cameras.
#include "LinkedExtensions/System/SystemOSSDKArguments.hpp"
#include "LinkedExtensions/System/SystemOSSDKCoding.hpp"
#include "LinkedExtensions/System/SystemOSSDKProvider.hpp"
#include "ORVOSNativeUI.hpp"
#include "ORVOSSystemFacades.hpp"

namespace {

using SystemOSSDKCoding::json;
using Arguments = SystemOSSDKArguments;

BasicRuntimeValue text(std::string value) { return BasicRuntimeValue::string(std::move(value)); }

// json() throws when the result text passes 1 MiB.
template <class T> BasicRuntimeValue jsonText(const T& value) { return BasicRuntimeValue::string(json(value)); }

// An absent result becomes BASIC null, which keeps it apart from an empty text.
BasicRuntimeValue textOrNull(const std::optional<std::string>& value)
{
    return value ? BasicRuntimeValue::string(*value) : BasicRuntimeValue::null();
}

// An unknown reading becomes null rather than false.
BasicRuntimeValue flagOrNull(const std::optional<bool>& value)
{
    return value ? BasicRuntimeValue::boolean(*value) : BasicRuntimeValue::null();
}

// The element count, as a BASIC number.
template <class List> BasicRuntimeValue count(const List& list)
{
    return BasicRuntimeValue::number(static_cast<double>(list.size()));
}

// Fields first, then buttons, so a bad fields text is the one reported; no buttons means one "OK".
BasicRuntimeValue window(const Arguments& a, const std::string& fieldsLabel, bool sheet)
{
    // Only the title is required. The message defaults to empty, and both JSON lists default to
    // "[]".
    const auto title = a.text(0);
    const auto message = a.optionalText(1).value_or("");
    const auto fieldsJSON = a.optionalText(2).value_or("[]");
    const auto buttonsJSON = a.optionalText(3).value_or("[]");
    // The caller's label names this member. The buttons label is shared by ShowWindow and
    // ShowSheet.
    const auto fields = SystemOSSDKCoding::decodeJSON<std::vector<ORVOSNativeUIField>>(fieldsJSON, fieldsLabel);
    auto buttons = SystemOSSDKCoding::decodeJSON<std::vector<ORVOSNativeUIButton>>(buttonsJSON, "native UI buttons");
    // An explicit "[]" and a missing argument both reach this default.
    if (buttons.empty()) buttons.push_back({"ok", "OK", "default"});
    // sheet picks showSheet, otherwise showWindow, with the same four inputs.
    return jsonText(sheet ? ORVOSNativeUI::showSheet(title, message, fields, buttons)
                          : ORVOSNativeUI::showWindow(title, message, fields, buttons));
}

// Each row pairs a System member name with a handler, and no handler here uses the provider.
// Several rows call the same facade and keep one part of it: the version and architecture rows
// each call info() afresh and return a single field, and the count and Has rows list devices anew
// on every call.
const std::vector<SystemOSSDKMemberRow> rows = {
    // System information.
    {"OSInfo", [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSSystem::info()); }},
    {"OSVersion",
     [](SystemOSSDKProvider&, const Arguments&) { return text(ORVOSSystem::info().operatingSystemVersion); }},
    {"OSArchitecture", [](SystemOSSDKProvider&, const Arguments&) { return text(ORVOSSystem::info().architecture); }},
    {"OrvantaVersion", [](SystemOSSDKProvider&, const Arguments&) { return text(ORVOSSystem::info().orvantaVersion); }},

    // Power.
    {"BatteryPower", [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSSystemPower::read()); }},
    {"BatteryChargePercent",
     [](SystemOSSDKProvider&, const Arguments&) {
         // Each power row reads the power state anew.
         const auto percent = ORVOSSystemPower::read().chargePercent;
         // An unknown charge gives null, not 0.
         return percent ? BasicRuntimeValue::number(*percent) : BasicRuntimeValue::null();
     }},
    {"IsCharging",
     [](SystemOSSDKProvider&, const Arguments&) { return flagOrNull(ORVOSSystemPower::read().isCharging); }},
    {"IsPluggedIn",
     [](SystemOSSDKProvider&, const Arguments&) { return flagOrNull(ORVOSSystemPower::read().isPluggedIn); }},

    // Displays.
    {"Displays", [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSDisplays::list()); }},
    {"MainDisplay",
     [](SystemOSSDKProvider&, const Arguments&) {
         // The first display marked isMain wins; if none is marked, the result is null.
         for (const auto& display : ORVOSDisplays::list())
             if (display.isMain) return jsonText(display);
         return BasicRuntimeValue::null();
     }},
    {"DisplayCount", [](SystemOSSDKProvider&, const Arguments&) { return count(ORVOSDisplays::list()); }},

    // Clipboard, applications, sharing and the system sound.
    {"ClipboardReadText", [](SystemOSSDKProvider&, const Arguments&) { return text(ORVOSClipboard::readText()); }},
    {"ClipboardWriteText",
     [](SystemOSSDKProvider&, const Arguments& a) { return text(ORVOSClipboard::writeText(a.text(0)).text); }},
    {"ClipboardClear", [](SystemOSSDKProvider&, const Arguments&) { return text(ORVOSClipboard::clear().text); }},
    {"OpenURL",
     [](SystemOSSDKProvider&, const Arguments& a) {
         // The scheme is checked before opening, so a refused URL is never handed to openURL.
         const auto url = a.text(0);
         SystemOSSDKCoding::checkOpenableURL(url);
         return text(ORVOSApplications::openURL(url).text);
     }},
    {"RevealSelectedFile",
     [](SystemOSSDKProvider&, const Arguments&) { return text(ORVOSApplications::revealSelectedFile().text); }},
    {"LaunchSelectedApplication",
     [](SystemOSSDKProvider&, const Arguments&) { return text(ORVOSApplications::launchSelectedApp().text); }},
    {"ShareText",
     [](SystemOSSDKProvider&, const Arguments& a) { return text(ORVOSSharing::shareText(a.text(0)).text); }},
    {"SystemBeep", [](SystemOSSDKProvider&, const Arguments&) { return text(ORVOSAudio::beep().text); }},

    // Native dialogs, windows, menus and progress panels.
    {"ShowAlert",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto title = a.text(0);
         const auto message = a.text(1);
         // Both texts are required, and the facade's result text is returned rather than JSON.
         return text(ORVOSNativeUI::alert(title, message).text);
     }},
    {"Confirm",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto title = a.text(0);
         const auto message = a.text(1);
         // The button titles default to Continue and Cancel when missing or not text.
         const auto confirmTitle = a.optionalText(2).value_or("Continue");
         const auto cancelTitle = a.optionalText(3).value_or("Cancel");
         // The answer comes back as a BASIC flag.
         return BasicRuntimeValue::boolean(ORVOSNativeUI::confirm(title, message, confirmTitle, cancelTitle));
     }},
    {"ShowWindow",
     [](SystemOSSDKProvider&, const Arguments& a) { return window(a, "System.ShowWindow fieldsJSON", false); }},
    {"ShowSheet",
     [](SystemOSSDKProvider&, const Arguments& a) { return window(a, "System.ShowSheet fieldsJSON", true); }},
    {"RegisterContextMenu",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto identifier = a.text(0);
         // The identifier and the items text are required, and the title comes last.
         const auto itemsJSON = a.text(1);
         const auto title = a.optionalText(2).value_or("");
         // The items decode only after all three arguments are read.
         const auto items = SystemOSSDKCoding::decodeJSON<std::vector<ORVOSNativeUIMenuItem>>(
             itemsJSON, "System.RegisterContextMenu itemsJSON");
         return text(ORVOSNativeUI::registerContextMenu(identifier, title, items).text);
     }},
    {"ShowContextMenu",
     [](SystemOSSDKProvider&, const Arguments& a) {
         // An absent result gives an empty text here, not null as in InputDialog.
         return text(ORVOSNativeUI::showContextMenu(a.text(0)).value_or(""));
     }},
    {"UnregisterContextMenu",
     [](SystemOSSDKProvider&, const Arguments& a) {
         return text(ORVOSNativeUI::unregisterContextMenu(a.text(0)).text);
     }},
    {"ShowMenu",
     [](SystemOSSDKProvider&, const Arguments& a) {
         // The items text is required; the title defaults to empty.
         const auto itemsJSON = a.text(0);
         const auto title = a.optionalText(1).value_or("");
         const auto items =
             SystemOSSDKCoding::decodeJSON<std::vector<ORVOSNativeUIMenuItem>>(itemsJSON, "System.ShowMenu itemsJSON");
         // An absent choice gives an empty text, as in ShowContextMenu.
         return text(ORVOSNativeUI::showMenu(title, items).value_or(""));
     }},
    {"InputDialog",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto title = a.text(0);
         const auto message = a.optionalText(1).value_or("");
         const auto placeholder = a.optionalText(2).value_or("");
         const auto defaultValue = a.optionalText(3).value_or("");
         // Only the title is required; an absent result becomes null, so it differs from an empty
         // entry.
         return textOrNull(ORVOSNativeUI::input(title, message, placeholder, defaultValue));
     }},
    {"PickColor",
     [](SystemOSSDKProvider&, const Arguments& a) {
         // Both arguments are optional and fall back to a default title and starting colour.
         const auto title = a.optionalText(0).value_or("Choose Color");
         const auto initialHex = a.optionalText(1).value_or("#3478F6");
         return textOrNull(ORVOSNativeUI::pickColor(title, initialHex));
     }},
    {"PickFont",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto title = a.optionalText(0).value_or("Choose Font");
         // The default font text is passed to the facade as given.
         const auto initialFont = a.optionalText(1).value_or("Helvetica|13");
         return textOrNull(ORVOSNativeUI::pickFont(title, initialFont));
     }},
    {"BeginProgress",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto title = a.text(0);
         const auto message = a.optionalText(1).value_or("");
         // optionalBool accepts flags, numbers and texts such as "yes". When it is missing,
         // indeterminate is false, and value defaults to 0 when missing or non-finite.
         const bool indeterminate = a.optionalBool(2).value_or(false);
         const double value = a.optionalNumber(3).value_or(0);
         // The reply is the text beginProgress gives back, not JSON.
         return text(ORVOSNativeUI::beginProgress(title, message, indeterminate, value));
     }},
    {"UpdateProgress",
     [](SystemOSSDKProvider&, const Arguments& a) {
         const auto identifier = a.text(0);
         // Each of these passes as nullopt when missing or unreadable; no defaults are filled in
         // here.
         const auto message = a.optionalText(1);
         const auto value = a.optionalNumber(2);
         const auto indeterminate = a.optionalBool(3);
         ORVOSNativeUI::updateProgress(identifier, message, value, indeterminate);
         // The reply is a fixed text, whatever updateProgress did.
         return text("Progress updated.");
     }},
    {"EndProgress",
     [](SystemOSSDKProvider&, const Arguments& a) {
         // Only the identifier is required, and the reply is always the fixed text below.
         ORVOSNativeUI::endProgress(a.text(0));
         return text("Progress ended.");
     }},

    // Game controllers, audio, USB and Bluetooth devices and cameras.
    {"Controllers", [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSDevices::gameControllers()); }},
    {"ControllerInput",
     [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSDevices::gameControllerInput()); }},
    {"ControllerCount", [](SystemOSSDKProvider&, const Arguments&) { return count(ORVOSDevices::gameControllers()); }},
    {"HasController",
     [](SystemOSSDKProvider&, const Arguments&) {
         // Each call lists the controllers afresh; the flag is true when that list is non-empty.
         return BasicRuntimeValue::boolean(!ORVOSDevices::gameControllers().empty());
     }},
    {"AudioDevices", [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSAudioMedia::listDevices()); }},
    {"PlaySelectedAudio",
     [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSAudioMedia::playSelectedFile()); }},
    {"StopAudioPlayback",
     [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSAudioMedia::stopPlayback()); }},
    {"RecordAudio", [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSAudioMedia::recordToFile()); }},
    {"StopAudioRecording",
     [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSAudioMedia::stopRecording()); }},
    {"USBDevices", [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSDevices::usbDevices()); }},
    {"PairedBluetoothDevices",
     [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSDevices::pairedBluetoothDevices()); }},
    {"Cameras", [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSDevices::cameras()); }},
    {"CameraCount", [](SystemOSSDKProvider&, const Arguments&) { return count(ORVOSDevices::cameras()); }},
    {"HasCamera",
     [](SystemOSSDKProvider&, const Arguments&) {
         // As with HasController, this lists the cameras afresh and tests only for emptiness.
         return BasicRuntimeValue::boolean(!ORVOSDevices::cameras().empty());
     }},
    {"CaptureCameraStill",
     [](SystemOSSDKProvider&, const Arguments&) { return jsonText(ORVOSDevices::captureStill()); }},
};

} // namespace

// Returns the one static table, so the reference stays valid for the program's whole run.
const std::vector<SystemOSSDKMemberRow>& systemOSSDKInterfaceMembers() { return rows; }
