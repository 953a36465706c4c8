#pragma once
// The internal battery's state, read from the kernel's power-supply folder: a source of type
// "Battery" that belongs to the system (not to a device such as a mouse) and is present.
#include "Capabilities/ORVOSSystemRecords.hpp"

#include <filesystem>

namespace ORVOrvantaOSCapabilityBroker {

inline const std::filesystem::path systemPowerSupplies = "/sys/class/power_supply";

// A missing or empty folder means a computer without power sources the kernel knows of: no
// internal battery.
ORVOSCapabilitySystemPowerInfo readSystemPower(const std::filesystem::path& supplies = systemPowerSupplies);

} // namespace ORVOrvantaOSCapabilityBroker
