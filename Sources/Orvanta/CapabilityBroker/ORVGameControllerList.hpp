#pragma once
// The game controllers connected now, as the broker lists them for a native library: numbered
// from 1 in the controller interface's order, named, and sorted into a profile by the controls
// they offer. Controller state that Orvanta's own programs use is not consulted.
#include "Capabilities/ORVOSDeviceRecords.hpp"

#include <vector>

namespace ORVOrvantaOSCapabilityBroker {

// Empty when the controller interface cannot start. Runs on the GUI thread.
std::vector<ORVOSCapabilityDeviceSummary> connectedGameControllers();

} // namespace ORVOrvantaOSCapabilityBroker
