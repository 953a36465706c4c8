/*
 * Declares the record that describes the process hosted code runs in, and the static entry point
 * that builds it. hostSnapshot fills every field at call time. The wireFields tuple lists the key
 * under which each field is encoded.
 */
#pragma once
// One record describing the process hosted code runs in.
#include <cstdint>
#include <optional>
#include <string>

#include "Capabilities/ORVOSWire.hpp"
#include "ORVOSExport.hpp"

struct ORVOSHostDiagnostics {
    std::string sdkVersion;
    std::string hostBundleVersion;
    std::string hostBuildVersion;
    // Zero in a default-built record; hostSnapshot stores getpid() here.
    std::int32_t processIdentifier = 0;
    std::string architecture;
    std::string macOSVersion; // the kernel release as major.minor.patch; the key keeps its name
    // hostSnapshot clamps this to zero or more, and NaN becomes 0.
    double systemUptimeSeconds = 0;
    // Copied from the shared runtime metrics, where perform records one attempt per request
    // together with its success or failure.
    std::int64_t operationAttempts = 0;
    std::int64_t operationSuccesses = 0;
    std::int64_t operationFailures = 0;
    // Clamped by hostSnapshot like the uptime.
    double lastOperationDurationMilliseconds = 0;
    double totalOperationDurationMilliseconds = 0;
    // The last-operation fields hold whatever the metrics snapshot holds; an empty optional is
    // passed through unchanged.
    std::optional<std::string> lastCapability;
    std::optional<std::string> lastOperation;
    std::optional<std::string> lastOutcome;
    std::optional<ORVOSTimePoint> lastOperationAt;

    bool operator==(const ORVOSHostDiagnostics&) const = default;
    // Each key is written exactly as given, so changing one breaks readers that expect the
    // existing names.
    static constexpr auto wireFields = std::tuple{
        ORVOSWire::field("sdkVersion", &ORVOSHostDiagnostics::sdkVersion),
        ORVOSWire::field("hostBundleVersion", &ORVOSHostDiagnostics::hostBundleVersion),
        ORVOSWire::field("hostBuildVersion", &ORVOSHostDiagnostics::hostBuildVersion),
        ORVOSWire::field("processIdentifier", &ORVOSHostDiagnostics::processIdentifier),
        ORVOSWire::field("architecture", &ORVOSHostDiagnostics::architecture),
        ORVOSWire::field("macOSVersion", &ORVOSHostDiagnostics::macOSVersion),
        ORVOSWire::field("systemUptimeSeconds", &ORVOSHostDiagnostics::systemUptimeSeconds),
        ORVOSWire::field("operationAttempts", &ORVOSHostDiagnostics::operationAttempts),
        ORVOSWire::field("operationSuccesses", &ORVOSHostDiagnostics::operationSuccesses),
        ORVOSWire::field("operationFailures", &ORVOSHostDiagnostics::operationFailures),
        ORVOSWire::field("lastOperationDurationMilliseconds", &ORVOSHostDiagnostics::lastOperationDurationMilliseconds),
        ORVOSWire::field("totalOperationDurationMilliseconds",
                         &ORVOSHostDiagnostics::totalOperationDurationMilliseconds),
        ORVOSWire::field("lastCapability", &ORVOSHostDiagnostics::lastCapability),
        ORVOSWire::field("lastOperation", &ORVOSHostDiagnostics::lastOperation),
        ORVOSWire::field("lastOutcome", &ORVOSHostDiagnostics::lastOutcome),
        ORVOSWire::field("lastOperationAt", &ORVOSHostDiagnostics::lastOperationAt)};
};

// Has only static members and cannot be constructed.
struct ORVOS_API ORVOSDiagnostics {
    ORVOSDiagnostics() = delete;
    // The processor architecture this library was built for.
    static const std::string architecture;
    // Builds a new record on every call; nothing is cached between calls.
    static ORVOSHostDiagnostics hostSnapshot();
};
