#pragma once
// Shows an item the user chooses in the desktop's file manager, for a native library that
// names no path: the user picks the item in an Open dialog, and Orvanta never reads it.
#include <cstdint>
#include <string>
#include <vector>

namespace ORVOrvantaOSCapabilityBroker {

// Throws cancelled when nothing is chosen, applicationOpenFailed when the file manager cannot
// be started.
std::vector<std::uint8_t> revealSelectedItem(const std::string& nameSpace);

} // namespace ORVOrvantaOSCapabilityBroker
