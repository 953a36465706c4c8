#pragma once
// The modal prompt in which the user lets a native library perform one capability operation:
// once, always (only where remembering is allowed) or not at all.
#include <string>
#include <string_view>

namespace ORVOrvantaOSCapabilityBroker {

enum class ConsentDecision { allowOnce, alwaysAllow, denied };

// "allowOnce", "alwaysAllow" or "denied", as the log shows it.
std::string_view caseName(ConsentDecision decision);

// Shows the prompt on the GUI thread (directly when called there, otherwise the caller waits)
// and returns the user's answer. `namespaceName` is already trimmed; `capability` and
// `operation` are shown as the request carried them. Every way of closing the prompt other
// than an allowing button denies; so does a process without an application.
ConsentDecision confirm(std::string_view requestID, std::string_view namespaceName, std::string_view capability,
                        std::string_view operation, std::string_view detail, bool allowsRemembered);

} // namespace ORVOrvantaOSCapabilityBroker
