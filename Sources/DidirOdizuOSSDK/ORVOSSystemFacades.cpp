/*
 * Implements small facades that each send one request to a named capability and operation, then
 * decode the reply into a record or a list of records. Calls without arguments send no payload.
 * Calls with arguments wrap them in a payload record first. Notifications share one capability
 * name, and four audio-media calls share one helper.
 */
#include "ORVOSSystemFacades.hpp"

#include "ORVOSFacadeCall.hpp"

namespace {

// The capability name shared by every notification call.
constexpr std::string_view notifications = "notifications.local";

// Sends an audio-media operation with no payload. The four playback and recording calls below
// differ only in the operation string.
ORVOSCapabilityMediaResult mediaOperation(std::string_view operation)
{
    return ORVOSFacadeCall::send<ORVOSCapabilityMediaResult>("audio.media", operation);
}

} // namespace

ORVOSCapabilityTextPayload ORVOSNotifications::show(const std::string& title, const std::string& body)
{
    // Forwards to showManaged and keeps only the reply's text field. The second field of the
    // returned payload is always empty.
    return {showManaged(title, body).text, std::nullopt};
}

ORVOSCapabilityNotificationResult ORVOSNotifications::showManaged(const std::string& title, const std::string& body)
{
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityNotificationResult>(
        notifications, "show", ORVOSCapabilityNotificationPayload{title, body});
}

ORVOSCapabilityNotificationResult ORVOSNotifications::schedule(const std::string& title, const std::string& body,
                                                               double after)
{
    // The first field of the schedule payload is left empty, so the caller never supplies an
    // identifier when scheduling.
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityNotificationResult>(
        notifications, "schedule", ORVOSCapabilityNotificationSchedulePayload{std::nullopt, title, body, after});
}

ORVOSCapabilityNotificationResult ORVOSNotifications::update(const std::string& identifier, const std::string& title,
                                                             const std::string& body, std::optional<double> after)
{
    // The delay is optional here, unlike in schedule, where it is a required double.
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityNotificationResult>(
        notifications, "update", ORVOSCapabilityNotificationUpdatePayload{identifier, title, body, after});
}

ORVOSCapabilityTextPayload ORVOSNotifications::dismiss(const std::string& identifier)
{
    // Identifies the notification by its identifier alone.
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityTextPayload>(notifications, "dismiss",
                                                                   ORVOSCapabilityIdentifierPayload{identifier});
}

ORVOSCapabilitySystemInfo ORVOSSystem::info()
{
    return ORVOSFacadeCall::send<ORVOSCapabilitySystemInfo>("system.info", "read");
}

ORVOSCapabilitySystemPowerInfo ORVOSSystemPower::read()
{
    return ORVOSFacadeCall::send<ORVOSCapabilitySystemPowerInfo>("system.power", "read");
}

std::vector<ORVOSCapabilityDisplaySummary> ORVOSDisplays::list()
{
    return ORVOSFacadeCall::send<std::vector<ORVOSCapabilityDisplaySummary>>("system.display", "list");
}

std::string ORVOSClipboard::readText()
{
    // Returns only the text field of the reply, so a caller cannot see any other field it carried.
    return ORVOSFacadeCall::send<ORVOSCapabilityTextPayload>("clipboard.text", "read").text;
}

ORVOSCapabilityTextPayload ORVOSClipboard::writeText(const std::string& text)
{
    // Sends the text inside a text payload whose second field is empty.
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityTextPayload>("clipboard.text", "write",
                                                                   ORVOSCapabilityTextPayload{text, std::nullopt});
}

ORVOSCapabilityTextPayload ORVOSClipboard::clear()
{
    // Uses the same "clipboard.text" capability as the read and write calls, with the "clear"
    // operation.
    return ORVOSFacadeCall::send<ORVOSCapabilityTextPayload>("clipboard.text", "clear");
}

ORVOSCapabilityTextPayload ORVOSApplications::openURL(const std::string& url)
{
    // Sends the URL as given, with no check on it here.
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityTextPayload>("applications.open", "url",
                                                                   ORVOSCapabilityApplicationURLPayload{url});
}

ORVOSCapabilityTextPayload ORVOSApplications::revealSelectedFile()
{
    // Sends no payload, so the application decides which file is affected.
    return ORVOSFacadeCall::send<ORVOSCapabilityTextPayload>("applications.open", "reveal-selected-file");
}

ORVOSCapabilityTextPayload ORVOSApplications::launchSelectedApp()
{
    // Like revealSelectedFile, sends no payload and only differs in the operation string.
    return ORVOSFacadeCall::send<ORVOSCapabilityTextPayload>("applications.open", "launch-selected-app");
}

ORVOSCapabilityTextPayload ORVOSSharing::shareText(const std::string& text)
{
    // Sends the text to the "sharing.sheet" capability with the "show" operation.
    return ORVOSFacadeCall::sendRecord<ORVOSCapabilityTextPayload>("sharing.sheet", "show",
                                                                   ORVOSCapabilitySharePayload{text});
}

ORVOSCapabilityTextPayload ORVOSAudio::beep()
{
    return ORVOSFacadeCall::send<ORVOSCapabilityTextPayload>("audio.system", "beep");
}

std::vector<ORVOSCapabilityDeviceSummary> ORVOSDevices::gameControllers()
{
    // Both controller calls use the "devices.game-controller" capability. This one lists
    // controllers; gameControllerInput reads their input.
    return ORVOSFacadeCall::send<std::vector<ORVOSCapabilityDeviceSummary>>("devices.game-controller", "list");
}

std::vector<ORVOSCapabilityControllerInput> ORVOSDevices::gameControllerInput()
{
    return ORVOSFacadeCall::send<std::vector<ORVOSCapabilityControllerInput>>("devices.game-controller", "read-input");
}

std::vector<ORVOSCapabilityPeripheral> ORVOSDevices::usbDevices()
{
    return ORVOSFacadeCall::send<std::vector<ORVOSCapabilityPeripheral>>("devices.usb", "list");
}

std::vector<ORVOSCapabilityPeripheral> ORVOSDevices::pairedBluetoothDevices()
{
    // Asks only for paired Bluetooth devices, through the "list-paired" operation.
    return ORVOSFacadeCall::send<std::vector<ORVOSCapabilityPeripheral>>("devices.bluetooth", "list-paired");
}

std::vector<ORVOSCapabilityPeripheral> ORVOSDevices::cameras()
{
    return ORVOSFacadeCall::send<std::vector<ORVOSCapabilityPeripheral>>("devices.camera", "list");
}

ORVOSCapabilityMediaData ORVOSDevices::captureStill()
{
    // Uses the same "devices.camera" capability as cameras() and returns the captured media data.
    return ORVOSFacadeCall::send<ORVOSCapabilityMediaData>("devices.camera", "capture-still");
}

std::vector<ORVOSCapabilityAudioDevice> ORVOSAudioMedia::listDevices()
{
    // Uses the same "audio.media" capability as the helper calls, but decodes a list of devices
    // instead of a media result.
    return ORVOSFacadeCall::send<std::vector<ORVOSCapabilityAudioDevice>>("audio.media", "list-devices");
}

// Takes no file argument; the file is whichever one the application has selected.
ORVOSCapabilityMediaResult ORVOSAudioMedia::playSelectedFile() { return mediaOperation("play-selected"); }

ORVOSCapabilityMediaResult ORVOSAudioMedia::stopPlayback() { return mediaOperation("stop-playback"); }

// Takes no destination argument; recording is paired with stopRecording.
ORVOSCapabilityMediaResult ORVOSAudioMedia::recordToFile() { return mediaOperation("record-to-file"); }

ORVOSCapabilityMediaResult ORVOSAudioMedia::stopRecording() { return mediaOperation("stop-recording"); }
