#pragma once
// Version texts: the running system's version (the kernel release, cut to major.minor.patch),
// comparison of semantic versions, and the host bundle's own versions.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ORVOSExport.hpp"

// The host bundle's version values, either of which may be missing.
struct ORVOSBundleVersions {
    std::optional<std::string> shortVersionString;
    std::optional<std::string> bundleVersion;
};

struct ORVOS_API ORVOSVersion {
    ORVOSVersion() = delete;

    // Every catalogue operation needs at least this kernel (Debian 12's).
    static constexpr std::string_view minimumSystemVersion = "6.1.0";

    // The running kernel release as major.minor.patch ("6.1.0-18-amd64" gives "6.1.0").
    static std::string currentMacOSVersion();
    // The same cut applied to any release text; "0.0.0" when it does not parse.
    static std::string systemVersionFromRelease(std::string_view release);

    // Two or three decimal parts, optional "-pre-release" and "+build" ignored.
    static std::optional<std::vector<std::int64_t>> components(std::string_view version);
    // False when either side does not parse.
    static bool isAtLeast(std::string_view version, std::string_view minimum);
    static bool mayRequirePermission(std::string_view capability, std::string_view operation);

    // The host bundle's versions: the compiled-in product values unless a test replaces the
    // source (an empty function restores it).
    static ORVOSBundleVersions bundleVersions();
    static void setBundleVersionsSource(std::function<ORVOSBundleVersions()> source);
};
