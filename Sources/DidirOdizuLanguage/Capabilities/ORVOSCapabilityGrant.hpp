#pragma once
// One consent remembered with "Always Allow for This Library".
#include <string>
#include <string_view>

#include "Capabilities/ORVOSWire.hpp"

struct ORVOSCapabilityGrant {
    std::string namespaceName; // trimmed, letter case kept
    std::string capability; // trimmed and lower-cased
    std::string operation; // trimmed and lower-cased
    ORVOSTimePoint grantedAt;

    bool operator==(const ORVOSCapabilityGrant&) const = default;

    // A grant with the values normalised as above. Grants read from the file are taken as stored.
    static ORVOSCapabilityGrant make(std::string_view namespaceName, std::string_view capability,
                                     std::string_view operation, ORVOSTimePoint grantedAt);

    // The three values trimmed, lower-cased and joined by "|": lookups and revocations compare
    // keys, so a library's namespace matches in any letter case.
    static std::string key(std::string_view namespaceName, std::string_view capability, std::string_view operation);

    // The grant's key, its identity in lists.
    std::string id() const { return key(namespaceName, capability, operation); }
};
