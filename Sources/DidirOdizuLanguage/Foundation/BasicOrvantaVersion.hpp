#pragma once
// Which version of the product is running. The values are compiled in at configure time;
// an exported application may carry the same keys in a small JSON file.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

struct BasicOrvantaVersion {
    BasicOrvantaVersion() = delete;

    static constexpr std::string_view fallbackMarketingVersion = "0.8.0";
    static constexpr std::string_view fallbackBuildNumber = "122";
    static constexpr std::string_view publicReleaseSuffix = "-P";

    // Keys of the version values, as found in an exported application's JSON file.
    static constexpr std::string_view marketingVersionKey = "CFBundleShortVersionString";
    static constexpr std::string_view buildNumberKey = "CFBundleVersion";

    // The two values as they were found; an absent value takes its fallback.
    struct Values {
        std::optional<std::string> shortVersionString; // the marketing version, when present
        std::optional<std::string> bundleVersion; // the build number, when present

        // Reads the two keys of a JSON object; a key whose value is not a text counts as absent.
        static Values fromJSON(const nlohmann::json& info);
        // The values compiled into this build (an empty configured value counts as absent).
        static Values compiledIn();

        std::string marketingVersion() const;
        std::string buildNumber() const;
        // "b" and the build number with at least three digits ("b007", "b1234").
        std::string buildLabel() const;
        // "v" + marketing version + build label + "-P".
        std::string displayVersion() const;
        // "Orvanta " + display version.
        std::string displayName() const;
    };

    // The running build's values.
    static std::string marketingVersion();
    static std::string buildNumber();
    static std::string buildLabel();
    static std::string displayVersion();
    static std::string displayName();

    // The build label of any build number text; a text that is not a whole number gives
    // the label of the fallback build number.
    static std::string buildLabel(std::string_view buildNumber);
};
