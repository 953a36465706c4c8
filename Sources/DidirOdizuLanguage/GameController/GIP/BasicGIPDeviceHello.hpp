#pragma once
// The identity a wired controller announces when it starts (message type 0x02).
#include <array>
#include <cstdint>

struct BasicGIPFirmwareVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t build = 0;
    friend bool operator==(const BasicGIPFirmwareVersion&, const BasicGIPFirmwareVersion&) = default;
};

struct BasicGIPDeviceHello {
    std::array<std::uint8_t, 8> deviceIdentifier{};
    std::uint16_t vendorID = 0;
    std::uint16_t productID = 0;
    BasicGIPFirmwareVersion firmwareVersion;
    friend bool operator==(const BasicGIPDeviceHello&, const BasicGIPDeviceHello&) = default;
};
