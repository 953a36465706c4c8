/*
 * Implements a dependency entry's identity, validation and JSON round trip. id lower-cases the
 * name, and validate checks the name before the requirement against the shared patterns. toJSON
 * writes "source" only when it is present, and fromJSON reads it as optional.
 */
#include "Packages/BasicSwiftLibraryDependency.hpp"

#include "Packages/BasicJSONCodingError.hpp"
#include "Packages/BasicSwiftLibraryError.hpp"
#include "Packages/BasicSwiftLibraryPatterns.hpp"

#include <nlohmann/json.hpp>

std::string BasicSwiftLibraryDependency::id() const
{
    std::string lowered = name;
    // Only ASCII A to Z are lowered; other bytes stay as they are, so "MyLib" becomes "mylib".
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

void BasicSwiftLibraryDependency::validate() const
{
    if (!BasicSwiftLibraryPatterns::isDependencyName(name))
        throw BasicSwiftLibraryError::invalidManifest("Invalid dependency name '" + name + "'.");
    if (!BasicSwiftLibraryPatterns::isDependencyRequirement(requirement))
        throw BasicSwiftLibraryError::invalidManifest("Dependency '" + name + "' has unsupported requirement '" +
                                                      requirement + "'.");
}

nlohmann::json BasicSwiftLibraryDependency::toJSON() const
{
    nlohmann::json object = {{"name", name}, {"requirement", requirement}};
    if (source) object["source"] = *source;
    return object;
}

BasicSwiftLibraryDependency BasicSwiftLibraryDependency::fromJSON(const nlohmann::json& object)
{
    BasicJSONCoding::requireObject(object, "a dependency");
    // Reading does not call validate, so a decoded entry may still hold an unsupported name or
    // requirement.
    return BasicSwiftLibraryDependency(BasicJSONCoding::requiredString(object, "name"),
                                       BasicJSONCoding::requiredString(object, "requirement"),
                                       BasicJSONCoding::optionalString(object, "source"));
}
