#pragma once
// The verdict on one `.package(...)` declaration of a native package's Package.swift.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

enum class BasicSwiftPackageDependencyClassification { bundledORV, external, unresolved };

namespace BasicSwiftPackageDependencyClassificationText {
// "bundledORV", "external", "unresolved".
std::string rawValue(BasicSwiftPackageDependencyClassification classification);
// Only the exact raw values.
std::optional<BasicSwiftPackageDependencyClassification> fromRawValue(std::string_view text);
// Whether the dependency keeps the package out of Brisola: every case but bundledORV.
bool blocksHostLink(BasicSwiftPackageDependencyClassification classification);
} // namespace BasicSwiftPackageDependencyClassificationText

struct BasicSwiftPackageDependencyInspection {
    std::string name;
    std::string sourceLocation; // "path: …", "url: …", "unsupported .package declaration" or a manifest path
    std::optional<std::string> resolvedURL; // absolute URL text ("file:///…", "https://…")
    BasicSwiftPackageDependencyClassification classification = BasicSwiftPackageDependencyClassification::unresolved;
    std::string detail;

    // The absolute file URL of a path, reserved bytes percent-encoded.
    static std::string fileURL(const std::filesystem::path& path);

    // The name lower-cased, "|", the source location unchanged.
    std::string id() const;

    nlohmann::json toJSON() const;
    // Throws nlohmann::json::exception on a missing key, a wrong type or an unknown classification.
    static BasicSwiftPackageDependencyInspection fromJSON(const nlohmann::json& json);

    friend bool operator==(const BasicSwiftPackageDependencyInspection&,
                           const BasicSwiftPackageDependencyInspection&) = default;
};
