/*
 * Declares static facades over application capabilities. Each type groups related calls, cannot be
 * constructed and holds no state. Most calls return a decoded result record, or a list of records,
 * from the application's reply.
 */
#pragma once
// System information, power, displays, clipboard, applications, sharing, the alert sound,
// devices and audio media, each asked of the application.
#include "Capabilities/ORVOSDeviceRecords.hpp"
#include "Capabilities/ORVOSFileRecords.hpp"
#include "Capabilities/ORVOSNotificationRecords.hpp"
#include "Capabilities/ORVOSSystemRecords.hpp"
#include "ORVOSExport.hpp"

struct ORVOS_API ORVOSNotifications {
    // Deleted so the type only groups static calls; the other facade types below follow the same
    // pattern.
    ORVOSNotifications() = delete;
    // The reply's text only; the identifier is dropped.
    static ORVOSCapabilityTextPayload show(const std::string& title, const std::string& body);
    // Returns the full notification result, unlike show, which keeps only the text.
    static ORVOSCapabilityNotificationResult showManaged(const std::string& title, const std::string& body);
    // The after argument is a required double here.
    static ORVOSCapabilityNotificationResult schedule(const std::string& title, const std::string& body, double after);
    // The after argument is optional here, unlike in schedule.
    static ORVOSCapabilityNotificationResult update(const std::string& identifier, const std::string& title,
                                                    const std::string& body, std::optional<double> after);
    static ORVOSCapabilityTextPayload dismiss(const std::string& identifier);
};

struct ORVOS_API ORVOSSystem {
    ORVOSSystem() = delete;
    static ORVOSCapabilitySystemInfo info();
};

struct ORVOS_API ORVOSSystemPower {
    ORVOSSystemPower() = delete;
    static ORVOSCapabilitySystemPowerInfo read();
};

struct ORVOS_API ORVOSDisplays {
    ORVOSDisplays() = delete;
    static std::vector<ORVOSCapabilityDisplaySummary> list();
};

struct ORVOS_API ORVOSClipboard {
    ORVOSClipboard() = delete;
    // Returns a plain string, while the other clipboard calls return a text payload.
    static std::string readText();
    static ORVOSCapabilityTextPayload writeText(const std::string& text);
    static ORVOSCapabilityTextPayload clear();
};

struct ORVOS_API ORVOSApplications {
    ORVOSApplications() = delete;
    static ORVOSCapabilityTextPayload openURL(const std::string& url);
    // Takes no arguments; the affected file or app comes from the application's current selection.
    static ORVOSCapabilityTextPayload revealSelectedFile();
    static ORVOSCapabilityTextPayload launchSelectedApp();
};

struct ORVOS_API ORVOSSharing {
    ORVOSSharing() = delete;
    static ORVOSCapabilityTextPayload shareText(const std::string& text);
};

struct ORVOS_API ORVOSAudio {
    ORVOSAudio() = delete;
    static ORVOSCapabilityTextPayload beep();
};

// Groups calls over game controllers, USB devices, paired Bluetooth devices and cameras.
struct ORVOS_API ORVOSDevices {
    ORVOSDevices() = delete;
    static std::vector<ORVOSCapabilityDeviceSummary> gameControllers();
    static std::vector<ORVOSCapabilityControllerInput> gameControllerInput();
    static std::vector<ORVOSCapabilityPeripheral> usbDevices();
    static std::vector<ORVOSCapabilityPeripheral> pairedBluetoothDevices();
    static std::vector<ORVOSCapabilityPeripheral> cameras();
    // Returns captured media data, not a list.
    static ORVOSCapabilityMediaData captureStill();
};

// The four calls after listDevices take no arguments and return a media result.
struct ORVOS_API ORVOSAudioMedia {
    ORVOSAudioMedia() = delete;
    static std::vector<ORVOSCapabilityAudioDevice> listDevices();
    static ORVOSCapabilityMediaResult playSelectedFile();
    static ORVOSCapabilityMediaResult stopPlayback();
    static ORVOSCapabilityMediaResult recordToFile();
    static ORVOSCapabilityMediaResult stopRecording();
};
