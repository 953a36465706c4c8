#pragma once
// The settings shared by the language library and the application: one JSON object in
// $XDG_CONFIG_HOME/Orvanta/settings.json (default ~/.config/Orvanta/settings.json), keys such
// as "Orvanta.Runtime.StatementBudget". Every read opens the file afresh, so a change made by
// another process is seen at once; a missing, unreadable or broken file reads as empty.
// A write re-reads the file under a lock, changes one key and replaces the file atomically; a
// broken file found then is set aside as "settings.json.broken-<time>" rather than dropped.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace BasicSettingsStore {

// Where the settings live for the current environment.
std::filesystem::path filePath();

// The stored value, or the caller's fallback when the key is missing or of another kind.
std::string readString(std::string_view key, std::string_view fallback);
bool readBool(std::string_view key, bool fallback);
double readNumber(std::string_view key, double fallback);
// The stored value of any kind; nothing when the key is missing.
std::optional<nlohmann::json> read(std::string_view key);

// Stores `value` under `key`; throws BasicPlatformError when the file cannot be written.
void write(std::string_view key, const nlohmann::json& value);
// Removes the key; nothing happens when it is not stored.
void remove(std::string_view key);

} // namespace BasicSettingsStore
