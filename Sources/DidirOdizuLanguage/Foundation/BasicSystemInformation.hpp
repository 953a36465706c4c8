#pragma once
// Facts about the running computer, asked afresh on every call.
#include <cstdint>
#include <string>

namespace BasicSystemInformation {

// The computer's host name.
std::string hostName();

// The operating system's version text: the kernel release, such as "6.1.0-18-amd64".
std::string operatingSystemVersion();

// Installed physical memory in bytes; 0 when it cannot be read.
double physicalMemoryBytes();

// Monotonic system uptime in seconds (the clock does not advance while the system sleeps).
double uptimeSeconds();

} // namespace BasicSystemInformation
