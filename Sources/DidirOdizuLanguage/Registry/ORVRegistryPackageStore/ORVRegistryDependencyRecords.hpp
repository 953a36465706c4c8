/*
 * Value records returned by the store's dependency work. An issue names a failure kind together
 * with the package, requirement and detail. A resolution report pairs an install order with the
 * issues found. Status and update-candidate records each describe one dependency or one installed
 * package, and their ids and kind names are built in the matching source file.
 */
#pragma once
// What the store's dependency operations report.
#include <optional>
#include <string>
#include <vector>

struct ORVRegistryDependencyIssue {
    enum class Kind { missing, incompatible, cycle, unsupportedRequirement, invalidManifest, pinnedConflict };

    Kind kind = Kind::missing;
    std::string package;
    std::string requirement;
    std::string detail;

    static std::string rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const std::string& text);
    // The kind's raw value, ":", the package lower-cased, ":", the requirement.
    std::string id() const;
    friend bool operator==(const ORVRegistryDependencyIssue&, const ORVRegistryDependencyIssue&) = default;
};

struct ORVRegistryDependencyResolutionReport {
    std::vector<std::string> installationOrder; // "slug@version", dependencies first
    std::vector<ORVRegistryDependencyIssue> issues;

    // Success depends only on the issue list. A report with no issues counts as resolved whatever
    // installationOrder holds, even when it is empty.
    bool isResolved() const { return issues.empty(); }
    friend bool operator==(const ORVRegistryDependencyResolutionReport&,
                           const ORVRegistryDependencyResolutionReport&) = default;
};

struct ORVRegistryDependencyStatus {
    std::string name;
    std::string requirement;
    std::optional<std::string> installedVersion;
    // Stored as given. It is not recomputed from installedVersion and requirement.
    bool isSatisfied = false;

    std::string id() const;
    friend bool operator==(const ORVRegistryDependencyStatus&, const ORVRegistryDependencyStatus&) = default;
};

struct ORVRegistryPackageUpdateCandidate {
    std::string slug;
    std::string installedVersion;
    std::string latestVersion;
    // When true, updateAvailable is false no matter what the versions are.
    bool isPinned = false;

    std::string id() const;
    bool updateAvailable() const;
    friend bool operator==(const ORVRegistryPackageUpdateCandidate&,
                           const ORVRegistryPackageUpdateCandidate&) = default;
};
