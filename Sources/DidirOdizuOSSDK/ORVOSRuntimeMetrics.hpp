/*
 * Declares the request tally that capability calls report into and that callers read back as a
 * copy. All state sits in one snapshot struct guarded by a mutex. The only instance comes from
 * shared(), because the constructor is private and copying is deleted.
 */
#pragma once
// The process-wide tally of capability requests: counts, the last request and durations.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "Capabilities/ORVOSWire.hpp"
#include "ORVOSExport.hpp"

enum class ORVOSRuntimeOutcome { succeeded, failed };

// Also serves as the stored state, so snapshot() returns a plain copy of the live fields.
struct ORVOSRuntimeMetricsSnapshot {
    std::int64_t attempts = 0;
    std::int64_t successes = 0;
    std::int64_t failures = 0;
    // These optional fields stay empty until the first call to record.
    std::optional<std::string> lastCapability;
    std::optional<std::string> lastOperation;
    std::optional<std::string> lastOutcome;
    std::optional<ORVOSTimePoint> lastOperationAt;
    // Both durations are in milliseconds. The total is the sum of every recorded duration.
    double lastDurationMilliseconds = 0;
    double totalDurationMilliseconds = 0;
};

class ORVOS_API ORVOSRuntimeMetrics {
public:
    // A limit in user-perceived characters, not bytes, applied to the stored capability and
    // operation names.
    static constexpr std::size_t maximumRememberedCharacters = 128;

    static ORVOSRuntimeMetrics& shared();

    void record(std::string_view capability, std::string_view operation, ORVOSRuntimeOutcome outcome,
                ORVOSTimePoint startedAt);
    ORVOSRuntimeMetricsSnapshot snapshot() const;

    ORVOSRuntimeMetrics(const ORVOSRuntimeMetrics&) = delete;
    ORVOSRuntimeMetrics& operator=(const ORVOSRuntimeMetrics&) = delete;

private:
    // Private, so shared() is the only way to reach an instance.
    ORVOSRuntimeMetrics() = default;

    // Declared mutable so the const snapshot() can still lock it.
    mutable std::mutex lock_;
    ORVOSRuntimeMetricsSnapshot fields_;
};

// The first `count` user-perceived characters of a text (the whole text when shorter).
ORVOS_API std::string ORVOSCharacterPrefix(std::string_view text, std::size_t count);
