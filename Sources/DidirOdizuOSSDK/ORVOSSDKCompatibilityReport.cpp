/*
 * Builds a compatibility report by comparing this SDK's version, the host's version and the system
 * version against three minimums. Each failed check adds a human-readable reason. A missing host
 * version stops evaluation early and marks the report incompatible. Otherwise the report is
 * compatible only when no reason was added.
 */
#include "ORVOSSDKCompatibilityReport.hpp"

#include "Foundation/BasicPlatformWording.hpp"
#include "ORVOSCapabilityCatalog.hpp"
#include "ORVOSVersion.hpp"

// Reads the short version string from the bundle versions, which may be empty.
std::optional<std::string> ORVOSSDKCompatibilityReport::defaultHostVersion()
{
    return ORVOSVersion::bundleVersions().shortVersionString;
}

ORVOSSDKCompatibilityReport ORVOSSDKCompatibilityReport::evaluate(const std::string& minimumSDKVersion,
                                                                  const std::string& minimumOrvantaVersion,
                                                                  const std::string& minimumMacOSVersion,
                                                                  const std::optional<std::string>& hostOrvantaVersion,
                                                                  const std::optional<std::string>& macOSVersion)
{
    // The SDK's own version comes from the capability catalog, not from a caller argument.
    const std::string& sdk = ORVOSCapabilityCatalog::version;
    ORVOSSDKCompatibilityReport report;
    report.sdkVersion = sdk;
    report.minimumSDKVersion = minimumSDKVersion;
    report.minimumOrvantaVersion = minimumOrvantaVersion;
    report.minimumMacOSVersion = minimumMacOSVersion;
    // The argument to value_or is evaluated on every call, so the running system version is read
    // even when the caller supplies one.
    report.macOSVersion = macOSVersion.value_or(ORVOSVersion::currentMacOSVersion());
    // A missing host version is replaced with "Unknown", which the next check treats the same as
    // an empty string.
    std::string host = hostOrvantaVersion.value_or("Unknown");

    if (!ORVOSVersion::isAtLeast(sdk, minimumSDKVersion))
        report.reasons.push_back("SDK " + sdk + " is older than the required SDK " + minimumSDKVersion + ".");
    // When the host version is unknown, the Orvanta and system checks are skipped. For example, an
    // old SDK with no host version gives two reasons, the SDK reason and this one.
    if (host == "Unknown" || host.empty()) {
        report.reasons.push_back("The Brisola bundle does not report a Orvanta version.");
        report.hostOrvantaVersion = "Unknown";
        report.isCompatible = false;
        return report;
    }
    report.hostOrvantaVersion = host;
    if (!ORVOSVersion::isAtLeast(host, minimumOrvantaVersion))
        report.reasons.push_back("Orvanta " + host + " is older than the required version " + minimumOrvantaVersion +
                                 ".");
    // A failed system check forces the report to incompatible directly. The other branch bases
    // compatibility only on whether any reason was added.
    if (!ORVOSVersion::isAtLeast(report.macOSVersion, minimumMacOSVersion)) {
        report.reasons.push_back(std::string(BasicPlatformWording::operatingSystem) + " " + report.macOSVersion +
                                 " is older than the required version " + minimumMacOSVersion + ".");
        report.isCompatible = false;
    } else {
        report.isCompatible = report.reasons.empty();
    }
    return report;
}
