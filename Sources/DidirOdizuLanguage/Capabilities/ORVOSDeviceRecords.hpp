/*
 * Declares plain records for the device capabilities, each with defaulted member-wise equality and
 * a wireFields tuple that pairs a wire key with a member pointer. Every wire key is spelled
 * exactly like its member, and each tuple lists the members in declaration order. Optional members
 * can be left absent, which is distinct from holding false or an empty text.
 */
#pragma once
// Records of game controllers, USB, Bluetooth, cameras and audio media.
#include "Capabilities/ORVOSWire.hpp"

// Defaulted == compares all three strings, so two summaries with the same id but another name are
// unequal.
struct ORVOSCapabilityDeviceSummary {
    std::string id;
    std::string name;
    std::string profile; // "extended", "micro" or "unknown"
    bool operator==(const ORVOSCapabilityDeviceSummary&) const = default;
    // Changing a key string here changes the name used on the wire; the member pointer says where
    // the value lands.
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("id", &ORVOSCapabilityDeviceSummary::id),
                                                  ORVOSWire::field("name", &ORVOSCapabilityDeviceSummary::name),
                                                  ORVOSWire::field("profile", &ORVOSCapabilityDeviceSummary::profile)};
};

// std::map keys each button or axis name once and keeps the names sorted by byte order; both maps
// hold double values.
struct ORVOSCapabilityControllerInput {
    std::string id;
    std::string name;
    std::map<std::string, double> buttons;
    std::map<std::string, double> axes;
    bool operator==(const ORVOSCapabilityControllerInput&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("id", &ORVOSCapabilityControllerInput::id),
                                                  ORVOSWire::field("name", &ORVOSCapabilityControllerInput::name),
                                                  ORVOSWire::field("buttons", &ORVOSCapabilityControllerInput::buttons),
                                                  ORVOSWire::field("axes", &ORVOSCapabilityControllerInput::axes)};
};

// isConnected, vendorID and productID are optional, so a peripheral can omit them; the IDs are
// kept as text, not numbers.
struct ORVOSCapabilityPeripheral {
    std::string id;
    std::string name;
    std::string category; // "usb", "bluetooth" or "camera"
    std::optional<bool> isConnected;
    std::optional<std::string> vendorID;
    std::optional<std::string> productID;
    bool operator==(const ORVOSCapabilityPeripheral&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("id", &ORVOSCapabilityPeripheral::id),
                   ORVOSWire::field("name", &ORVOSCapabilityPeripheral::name),
                   ORVOSWire::field("category", &ORVOSCapabilityPeripheral::category),
                   ORVOSWire::field("isConnected", &ORVOSCapabilityPeripheral::isConnected),
                   ORVOSWire::field("vendorID", &ORVOSCapabilityPeripheral::vendorID),
                   ORVOSWire::field("productID", &ORVOSCapabilityPeripheral::productID)};
};

// kind has no fixed set of values here; isInput and isOutput are separate optionals, so a device
// can report both, either or neither.
struct ORVOSCapabilityAudioDevice {
    std::string id;
    std::string name;
    std::string kind;
    std::optional<bool> isInput;
    std::optional<bool> isOutput;
    bool operator==(const ORVOSCapabilityAudioDevice&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("id", &ORVOSCapabilityAudioDevice::id),
                                                  ORVOSWire::field("name", &ORVOSCapabilityAudioDevice::name),
                                                  ORVOSWire::field("kind", &ORVOSCapabilityAudioDevice::kind),
                                                  ORVOSWire::field("isInput", &ORVOSCapabilityAudioDevice::isInput),
                                                  ORVOSWire::field("isOutput", &ORVOSCapabilityAudioDevice::isOutput)};
};

// Only text is required; identifier and location may be absent.
struct ORVOSCapabilityMediaResult {
    std::string text;
    std::optional<std::string> identifier;
    std::optional<std::string> location;
    bool operator==(const ORVOSCapabilityMediaResult&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("text", &ORVOSCapabilityMediaResult::text),
                   ORVOSWire::field("identifier", &ORVOSCapabilityMediaResult::identifier),
                   ORVOSWire::field("location", &ORVOSCapabilityMediaResult::location)};
};

// Unlike ORVOSCapabilityMediaResult, every member is required: the bytes, a content type and a
// suggested name.
struct ORVOSCapabilityMediaData {
    ORVOSBytes data;
    std::string contentType;
    std::string suggestedName;
    bool operator==(const ORVOSCapabilityMediaData&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("data", &ORVOSCapabilityMediaData::data),
                   ORVOSWire::field("contentType", &ORVOSCapabilityMediaData::contentType),
                   ORVOSWire::field("suggestedName", &ORVOSCapabilityMediaData::suggestedName)};
};
