#pragma once
// Local notifications posted for a native library ("notifications.local": show, schedule,
// update, dismiss) through the desktop's notification service on the session bus. Every
// identifier carries a prefix derived from the library's namespace, so a library reaches only
// its own notifications. The router calls `checkNotificationPayload` before the consent prompt
// and `performNotification` after consent, from its own queue.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ORVOrvantaOSCapabilityBroker {

// Title 1 to 512 UTF-8 bytes, body at most 4,096.
bool validNotificationText(const std::string& title, const std::string& body);
// "orv-" + the namespace in lower case, kept to letters, digits, "-", "_" and ".", cut to 48
// characters, + "-".
std::string notificationNamespacePrefix(const std::string& nameSpace);
// At most 160 bytes of ASCII letters, digits, ".", "_" and "-", beginning with the prefix.
bool isNotificationIdentifier(const std::string& identifier, const std::string& nameSpace);

// Throws the ORVBrokerError of a payload that fails the operation's check.
void checkNotificationPayload(const std::string& operation, const std::vector<std::uint8_t>& payload,
                              const std::string& nameSpace);
// Performs a checked request; returns the encoded reply or throws.
std::vector<std::uint8_t> performNotification(const std::string& operation, const std::vector<std::uint8_t>& payload,
                                              const std::string& nameSpace);

// Posts now (no delay, or one of 0) or after the delay (at least 1 second), replacing a pending
// or shown notification of the same identifier.
void submitNotification(const std::string& identifier, const std::string& title, const std::string& body,
                        std::optional<double> delaySeconds);

} // namespace ORVOrvantaOSCapabilityBroker
