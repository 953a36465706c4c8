#pragma once
// The one place where user-visible texts name the platform Orvanta runs on (its system name,
// file manager, secret store and shortcut keys).
#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace BasicPlatformWording {

inline constexpr std::string_view operatingSystem = "Linux";
// Where secrets such as the publisher token are kept.
inline constexpr std::string_view secretStore = "keyring";
// Stands where texts name the desktop's file browser.
inline constexpr std::string_view fileManager = "file manager";

// Where a program learns that posting key events needs the desktop's permission.
inline constexpr std::string_view keyboardPermissionMessage =
    "Keyboard.SendKeys needs Linux Accessibility permission for Orvanta.";
// The example device in the serial providers' messages.
inline constexpr std::string_view serialOpenPortMessage =
    "Serial.OpenPort expects a serial device path such as /dev/ttyUSB0.";

// The words of texts written for another desktop that would be false here, and their
// replacements on this one.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> replacements{{
    {"macOS", operatingSystem},
    {"Finder", "file manager"},
    {"this Mac", "this computer"},
    {"Keychain", "keyring"},
}};

// The text with every word of `replacements` replaced.
inline std::string adapted(std::string_view text)
{
    std::string result(text);
    for (const auto& [word, replacement] : replacements) {
        for (std::size_t at = result.find(word); at != std::string::npos;
             at = result.find(word, at + replacement.size()))
            result.replace(at, word.size(), replacement);
    }
    return result;
}

} // namespace BasicPlatformWording
