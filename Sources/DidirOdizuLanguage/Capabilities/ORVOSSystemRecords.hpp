/*
 * Plain records reporting system facts, power state and displays, together with the payloads used
 * to open a URL in an application and to share text. Each struct lists its members in a wireFields
 * tuple that pairs a key string with a member pointer through ORVOSWire::field, and each defaulted
 * operator== compares every member.
 */
#pragma once
// Records of system information, power, displays, applications and sharing.
#include "Capabilities/ORVOSWire.hpp"

// Four strings carried as given, with no parsing of the version texts.
struct ORVOSCapabilitySystemInfo {
    std::string operatingSystem;
    std::string operatingSystemVersion;
    std::string architecture;
    std::string orvantaVersion;
    bool operator==(const ORVOSCapabilitySystemInfo&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("operatingSystem", &ORVOSCapabilitySystemInfo::operatingSystem),
                   ORVOSWire::field("operatingSystemVersion", &ORVOSCapabilitySystemInfo::operatingSystemVersion),
                   ORVOSWire::field("architecture", &ORVOSCapabilitySystemInfo::architecture),
                   ORVOSWire::field("orvantaVersion", &ORVOSCapabilitySystemInfo::orvantaVersion)};
};

// Only hasInternalBattery is always present; every other reading is an optional, so "unknown"
// stays distinct from false or 0.
struct ORVOSCapabilitySystemPowerInfo {
    bool hasInternalBattery = false;
    std::optional<bool> isCharging;
    std::optional<bool> isPluggedIn;
    // A double with no range check here, so any value is carried as given.
    std::optional<double> chargePercent;
    // Separate optionals for the minutes to empty and to full, so either, both or neither may be
    // known.
    std::optional<std::int64_t> minutesToEmpty;
    std::optional<std::int64_t> minutesToFullCharge;
    bool operator==(const ORVOSCapabilitySystemPowerInfo&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("hasInternalBattery", &ORVOSCapabilitySystemPowerInfo::hasInternalBattery),
                   ORVOSWire::field("isCharging", &ORVOSCapabilitySystemPowerInfo::isCharging),
                   ORVOSWire::field("isPluggedIn", &ORVOSCapabilitySystemPowerInfo::isPluggedIn),
                   ORVOSWire::field("chargePercent", &ORVOSCapabilitySystemPowerInfo::chargePercent),
                   ORVOSWire::field("minutesToEmpty", &ORVOSCapabilitySystemPowerInfo::minutesToEmpty),
                   ORVOSWire::field("minutesToFullCharge", &ORVOSCapabilitySystemPowerInfo::minutesToFullCharge)};
};

// One display, with its size given in points and in pixels next to a scale factor; each value is
// carried as set, and nothing here derives one from another.
struct ORVOSCapabilityDisplaySummary {
    // A signed 64-bit number that defaults to 0.
    std::int64_t id = 0;
    std::string name;
    double widthPoints = 0;
    double heightPoints = 0;
    std::int64_t widthPixels = 0;
    std::int64_t heightPixels = 0;
    double scaleFactor = 0;
    // Nothing in this record stops more than one summary from claiming to be the main display.
    bool isMain = false;
    bool operator==(const ORVOSCapabilityDisplaySummary&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("id", &ORVOSCapabilityDisplaySummary::id),
                   ORVOSWire::field("name", &ORVOSCapabilityDisplaySummary::name),
                   ORVOSWire::field("widthPoints", &ORVOSCapabilityDisplaySummary::widthPoints),
                   ORVOSWire::field("heightPoints", &ORVOSCapabilityDisplaySummary::heightPoints),
                   ORVOSWire::field("widthPixels", &ORVOSCapabilityDisplaySummary::widthPixels),
                   ORVOSWire::field("heightPixels", &ORVOSCapabilityDisplaySummary::heightPixels),
                   ORVOSWire::field("scaleFactor", &ORVOSCapabilityDisplaySummary::scaleFactor),
                   ORVOSWire::field("isMain", &ORVOSCapabilityDisplaySummary::isMain)};
};

// A URL string to hand to an application, kept raw without parsing.
struct ORVOSCapabilityApplicationURLPayload {
    std::string url;
    bool operator==(const ORVOSCapabilityApplicationURLPayload&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("url", &ORVOSCapabilityApplicationURLPayload::url)};
};

// The text to share, carried as given, with no length limit here.
struct ORVOSCapabilitySharePayload {
    std::string text;
    bool operator==(const ORVOSCapabilitySharePayload&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("text", &ORVOSCapabilitySharePayload::text)};
};
