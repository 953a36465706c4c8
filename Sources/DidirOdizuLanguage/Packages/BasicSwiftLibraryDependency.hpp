#pragma once
// One entry of the "dependencies" list of a native package: another package it requires.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

struct BasicSwiftLibraryDependency {
    std::string name;
    std::string requirement; // exact:, from:, range:, branch:, revision: or path: form
    std::optional<std::string> source;

    BasicSwiftLibraryDependency() = default;
    BasicSwiftLibraryDependency(std::string name_, std::string requirement_,
                                std::optional<std::string> source_ = std::nullopt)
        : name(std::move(name_)), requirement(std::move(requirement_)), source(std::move(source_))
    {
    }

    // The lower-cased name.
    std::string id() const;
    // Throws BasicSwiftLibraryError::invalidManifest for a bad name, then a bad requirement.
    void validate() const;

    // Throws BasicJSONCodingError for a missing key or a wrong JSON type; does not validate.
    nlohmann::json toJSON() const;
    static BasicSwiftLibraryDependency fromJSON(const nlohmann::json& object);

    friend bool operator==(const BasicSwiftLibraryDependency&, const BasicSwiftLibraryDependency&) = default;
};
