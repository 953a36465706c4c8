/*
 * Plain records for posting, scheduling, updating and identifying local notifications, along with
 * the result returned for them. Each struct lists its members in a wireFields tuple that pairs a
 * key string with a member pointer through ORVOSWire::field, and each defaulted operator==
 * compares all members.
 */
#pragma once
// Records of the local-notification capability.
#include "Capabilities/ORVOSWire.hpp"

// An immediate notification made of a title and a body, both kept as given.
struct ORVOSCapabilityNotificationPayload {
    std::string title;
    std::string body;
    bool operator==(const ORVOSCapabilityNotificationPayload&) const = default;
    static constexpr auto wireFields = std::tuple{ORVOSWire::field("title", &ORVOSCapabilityNotificationPayload::title),
                                                  ORVOSWire::field("body", &ORVOSCapabilityNotificationPayload::body)};
};

// Schedules a notification; the identifier is optional here, unlike in the update payload, which
// needs one to name its target.
struct ORVOSCapabilityNotificationSchedulePayload {
    std::optional<std::string> identifier;
    std::string title;
    std::string body;
    // Defaults to 0; this record gives no special meaning to zero or to negative values.
    double delaySeconds = 0;
    bool operator==(const ORVOSCapabilityNotificationSchedulePayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSCapabilityNotificationSchedulePayload::identifier),
                   ORVOSWire::field("title", &ORVOSCapabilityNotificationSchedulePayload::title),
                   ORVOSWire::field("body", &ORVOSCapabilityNotificationSchedulePayload::body),
                   ORVOSWire::field("delaySeconds", &ORVOSCapabilityNotificationSchedulePayload::delaySeconds)};
};

// Changes an existing notification named by identifier; title and body are always present, while
// the delay may be left out.
struct ORVOSCapabilityNotificationUpdatePayload {
    std::string identifier;
    std::string title;
    std::string body;
    // An absent delay is distinct from a delay of 0 both on the wire and under operator==.
    std::optional<double> delaySeconds;
    bool operator==(const ORVOSCapabilityNotificationUpdatePayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSCapabilityNotificationUpdatePayload::identifier),
                   ORVOSWire::field("title", &ORVOSCapabilityNotificationUpdatePayload::title),
                   ORVOSWire::field("body", &ORVOSCapabilityNotificationUpdatePayload::body),
                   ORVOSWire::field("delaySeconds", &ORVOSCapabilityNotificationUpdatePayload::delaySeconds)};
};

// Names a single notification by its identifier string alone.
struct ORVOSCapabilityIdentifierPayload {
    std::string identifier;
    bool operator==(const ORVOSCapabilityIdentifierPayload&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("identifier", &ORVOSCapabilityIdentifierPayload::identifier)};
};

// Reports the outcome, with scheduled false by default and identifier empty until it is set.
struct ORVOSCapabilityNotificationResult {
    std::string text;
    std::string identifier;
    bool scheduled = false;
    bool operator==(const ORVOSCapabilityNotificationResult&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("text", &ORVOSCapabilityNotificationResult::text),
                   ORVOSWire::field("identifier", &ORVOSCapabilityNotificationResult::identifier),
                   ORVOSWire::field("scheduled", &ORVOSCapabilityNotificationResult::scheduled)};
};
