#pragma once
// The one place where user-visible texts name the platform Orvanta runs on (its system name,
// file manager, secret store and shortcut keys).
#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace BasicPlatformWording {

inline constexpr std::string_view operatingSystem = "Linux";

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
        for (std::size_t at = result.find(word); at != std::string::npos; at = result.find(word, at + replacement.size()))
            result.replace(at, word.size(), replacement);
    }
    return result;
}

} // namespace BasicPlatformWording
