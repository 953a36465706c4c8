#pragma once
// The small local operations a native library may ask the broker for: the clipboard text,
// opening a web or mail link, the system alert sound, a one-button alert, a two-button
// confirmation, system information, the battery, the screens and the connected game
// controllers. The router calls `checkDesktopPayload` before the consent prompt and
// `performDesktop` after consent, from its own queue; the user interface, the clipboard and
// the controllers are touched on the GUI thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QUrl>

namespace ORVOrvantaOSCapabilityBroker {

// Whether this file performs the pair.
bool isDesktopOperation(const std::string& capability, const std::string& operation);

// Throws the ORVBrokerError of a payload that fails the pair's check.
void checkDesktopPayload(const std::string& capability, const std::string& operation,
                         const std::vector<std::uint8_t>& payload);

// Performs a checked request; returns the encoded reply or throws.
std::vector<std::uint8_t> performDesktop(const std::string& capability, const std::string& operation,
                                         const std::vector<std::uint8_t>& payload, const std::string& nameSpace);

// An http, https or mailto link of at most 2,048 bytes without user information; http and
// https need a host.
std::optional<QUrl> validOpenURL(const std::string& text);

// "6.1.0-18-amd64" → "6.1.0"; missing minor and patch numbers read as 0.
std::string threePartVersion(const std::string& release);

} // namespace ORVOrvantaOSCapabilityBroker
