/*
 * Fills one host diagnostics record from the build, the host bundle, the system and the shared
 * runtime metrics. Missing bundle versions become "Unknown", and durations and uptime are clamped
 * so they are never negative.
 */
#include "ORVOSDiagnostics.hpp"

#include <unistd.h>

#include "Foundation/BasicSystemInformation.hpp"
#include "ORVOSCapabilityCatalog.hpp"
#include "ORVOSRuntimeMetrics.hpp"
#include "ORVOSVersion.hpp"

// Set once from the build macro ORV_OSSDK_ARCHITECTURE, so it names the built architecture rather
// than the running machine.
const std::string ORVOSDiagnostics::architecture(ORV_OSSDK_ARCHITECTURE);

namespace {

// NaN also becomes 0, because the comparison fails for it.
double nonNegative(double value) { return value >= 0 ? value : 0; }

} // namespace

ORVOSHostDiagnostics ORVOSDiagnostics::hostSnapshot()
{
    const std::string systemVersion = ORVOSVersion::currentMacOSVersion();
    const ORVOSBundleVersions bundle = ORVOSVersion::bundleVersions();
    // All counters and last-operation fields come from this one snapshot.
    const ORVOSRuntimeMetricsSnapshot metrics = ORVOSRuntimeMetrics::shared().snapshot();

    ORVOSHostDiagnostics record;
    record.sdkVersion = ORVOSCapabilityCatalog::version;
    record.hostBundleVersion = bundle.shortVersionString.value_or("Unknown");
    record.hostBuildVersion = bundle.bundleVersion.value_or("Unknown");
    // The process ID is narrowed to 32 bits to fit the record's field.
    record.processIdentifier = static_cast<std::int32_t>(getpid());
    record.architecture = architecture;
    record.macOSVersion = systemVersion;
    record.systemUptimeSeconds = nonNegative(BasicSystemInformation::uptimeSeconds());
    record.operationAttempts = metrics.attempts;
    record.operationSuccesses = metrics.successes;
    record.operationFailures = metrics.failures;
    record.lastOperationDurationMilliseconds = nonNegative(metrics.lastDurationMilliseconds);
    record.totalOperationDurationMilliseconds = nonNegative(metrics.totalDurationMilliseconds);
    record.lastCapability = metrics.lastCapability;
    record.lastOperation = metrics.lastOperation;
    record.lastOutcome = metrics.lastOutcome;
    record.lastOperationAt = metrics.lastOperationAt;
    return record;
}
