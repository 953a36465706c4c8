#pragma once
// The one place where user-visible texts name the platform Orvanta runs on (its system name,
// file manager, secret store and shortcut keys).
#include <string_view>

namespace BasicPlatformWording {

inline constexpr std::string_view operatingSystem = "Linux";
// Where secrets such as the publisher token are kept.
inline constexpr std::string_view secretStore = "keyring";
// Stands where texts name the desktop's file browser.
inline constexpr std::string_view fileManager = "file manager";

} // namespace BasicPlatformWording

namespace BasicPlatformWording {

// Where a program learns that posting key events needs the desktop's permission.
inline constexpr std::string_view keyboardPermissionMessage =
    "Keyboard.SendKeys needs Linux Accessibility permission for Orvanta.";
// The example device in the serial providers' messages.
inline constexpr std::string_view serialOpenPortMessage =
    "Serial.OpenPort expects a serial device path such as /dev/ttyUSB0.";

} // namespace BasicPlatformWording
