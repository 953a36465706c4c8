#pragma once
// Whether a native library's minimum versions are met by this SDK, this host and this system.
#include <optional>
#include <string>
#include <vector>

#include "Capabilities/ORVOSWire.hpp"
#include "ORVOSExport.hpp"

struct ORVOS_API ORVOSSDKCompatibilityReport {
    bool isCompatible = false;
    std::string sdkVersion;
    std::string minimumSDKVersion;
    std::string hostOrvantaVersion;
    std::string minimumOrvantaVersion;
    std::string macOSVersion; // the kernel release as major.minor.patch; the key keeps its name
    std::string minimumMacOSVersion;
    std::vector<std::string> reasons;

    // Without a host version, the host bundle's short version; without a system version, the
    // running one.
    static ORVOSSDKCompatibilityReport evaluate(const std::string& minimumSDKVersion,
                                                const std::string& minimumOrvantaVersion,
                                                const std::string& minimumMacOSVersion,
                                                const std::optional<std::string>& hostOrvantaVersion = std::nullopt,
                                                const std::optional<std::string>& macOSVersion = std::nullopt);
    // The host version used when the caller gives none.
    static std::optional<std::string> defaultHostVersion();

    bool operator==(const ORVOSSDKCompatibilityReport&) const = default;
    static constexpr auto wireFields =
        std::tuple{ORVOSWire::field("isCompatible", &ORVOSSDKCompatibilityReport::isCompatible),
                   ORVOSWire::field("sdkVersion", &ORVOSSDKCompatibilityReport::sdkVersion),
                   ORVOSWire::field("minimumSDKVersion", &ORVOSSDKCompatibilityReport::minimumSDKVersion),
                   ORVOSWire::field("hostOrvantaVersion", &ORVOSSDKCompatibilityReport::hostOrvantaVersion),
                   ORVOSWire::field("minimumOrvantaVersion", &ORVOSSDKCompatibilityReport::minimumOrvantaVersion),
                   ORVOSWire::field("macOSVersion", &ORVOSSDKCompatibilityReport::macOSVersion),
                   ORVOSWire::field("minimumMacOSVersion", &ORVOSSDKCompatibilityReport::minimumMacOSVersion),
                   ORVOSWire::field("reasons", &ORVOSSDKCompatibilityReport::reasons)};
};
