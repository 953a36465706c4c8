#pragma once
// The capability audit log: one compact JSON line per handled capability request, the newest
// 500 kept, at ~/.local/share/Orvanta/Logs/CapabilityAudit.jsonl.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "Capabilities/ORVOSWire.hpp"

struct ORVOSCapabilityAuditEntry {
    std::string id; // a random UUID, upper-case
    ORVOSTimePoint timestamp;
    std::string requestID;
    std::string namespaceName;
    std::string capability;
    std::string operation;
    std::string outcome; // decision ":" status, such as "allowed-once:success"

    bool operator==(const ORVOSCapabilityAuditEntry&) const = default;

    // The compact JSON object, members in field order. Throws when a text is not valid UTF-8.
    std::string jsonLine() const;
};

struct ORVOSCapabilityAuditStore {
    ORVOSCapabilityAuditStore() = delete;

    static constexpr std::size_t maximumLines = 500;
    // A larger file is not read: it counts as empty and is replaced.
    static constexpr std::uintmax_t maximumFileBytes = 64ull * 1024 * 1024;

    // Under the home folder; the data-home setting is deliberately not consulted.
    static std::filesystem::path fileURL();

    // Appends one line for a request, the texts as the request carried them. Never fails: a
    // failure to write is logged to stderr and the file stays as it was. Any thread.
    static void append(std::string_view requestID, std::string_view namespaceName, std::string_view capability,
                       std::string_view operation, std::string_view outcome);
};
