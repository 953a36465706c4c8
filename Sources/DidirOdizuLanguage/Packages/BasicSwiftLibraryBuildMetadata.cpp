/*
 * Converts the build metadata record to and from JSON and supplies two helpers, the machine's
 * hardware name and a UTC timestamp text. toJSON and fromJSON mirror each other key for key, and
 * minimumSDKVersion is the only key that may be absent. encode and decode wrap them with the
 * shared JSON coding helpers.
 */
#include "Packages/BasicSwiftLibraryBuildMetadata.hpp"

#include "Packages/BasicJSONCodingError.hpp"

#include <ctime>
#include <nlohmann/json.hpp>
#include <sys/utsname.h>

std::string BasicSwiftLibraryBuildMetadata::machineArchitecture()
{
    utsname names{};
    // If uname fails, the result is an empty string rather than an error.
    if (uname(&names) != 0) return {};
    return names.machine;
}

std::string BasicSwiftLibraryBuildMetadata::timestamp(std::int64_t secondsSinceEpoch)
{
    const std::time_t moment = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm parts{};
    // When the seconds cannot be converted, the epoch text is returned instead.
    if (!gmtime_r(&moment, &parts)) return "1970-01-01T00:00:00Z";
    char text[64];
    // The format yields 20 characters, so 0 seconds gives "1970-01-01T00:00:00Z" and the 64-byte
    // buffer always fits. strftime would return a length of 0 only on overflow.
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::string(text, length);
}

nlohmann::json BasicSwiftLibraryBuildMetadata::toJSON() const
{
    nlohmann::json dependencyList = nlohmann::json::array();
    for (const auto& dependency : dependencies) dependencyList.push_back(dependency.toJSON());
    nlohmann::json object = {
        {"formatVersion", formatVersion},
        {"name", name},
        {"version", version},
        {"namespace", namespaceName},
        {"product", product},
        {"providerType", providerType},
        {"configuration", configuration},
        {"artifact", artifact},
        {"platform", platform},
        {"architecture", architecture},
        {"swiftVersion", swiftVersion},
        {"minimumOrvantaVersion", minimumOrvantaVersion},
        {"requestedCapabilities", requestedCapabilities},
        {"dependencies", std::move(dependencyList)},
        {"builtAt", builtAt},
    };
    // An absent SDK version leaves the key out entirely rather than writing null.
    if (minimumSDKVersion) object["minimumSDKVersion"] = *minimumSDKVersion;
    return object;
}

BasicSwiftLibraryBuildMetadata BasicSwiftLibraryBuildMetadata::fromJSON(const nlohmann::json& object)
{
    using namespace BasicJSONCoding;
    requireObject(object, "build metadata");
    BasicSwiftLibraryBuildMetadata metadata;
    metadata.formatVersion = requiredInteger(object, "formatVersion");
    metadata.name = requiredString(object, "name");
    metadata.version = requiredString(object, "version");
    metadata.namespaceName = requiredString(object, "namespace");
    metadata.product = requiredString(object, "product");
    metadata.providerType = requiredString(object, "providerType");
    metadata.configuration = requiredString(object, "configuration");
    metadata.artifact = requiredString(object, "artifact");
    metadata.platform = requiredString(object, "platform");
    metadata.architecture = requiredString(object, "architecture");
    metadata.swiftVersion = requiredString(object, "swiftVersion");
    metadata.minimumOrvantaVersion = requiredString(object, "minimumOrvantaVersion");
    metadata.minimumSDKVersion = optionalString(object, "minimumSDKVersion");
    // The key must be present; its contents are read by stringList.
    metadata.requestedCapabilities =
        stringList(requiredMember(object, "requestedCapabilities"), "requestedCapabilities");
    const auto& dependencyList = requiredMember(object, "dependencies");
    // Each entry is read through the dependency's own fromJSON, which throws on a bad entry and
    // does not validate name or requirement.
    if (!dependencyList.is_array()) throw BasicJSONCodingError("The key \"dependencies\" must hold an array.");
    for (const auto& item : dependencyList)
        metadata.dependencies.push_back(BasicSwiftLibraryDependency::fromJSON(item));
    metadata.builtAt = requiredString(object, "builtAt");
    return metadata;
}

std::string BasicSwiftLibraryBuildMetadata::encode() const { return BasicJSONCoding::dump(toJSON(), true); }

BasicSwiftLibraryBuildMetadata BasicSwiftLibraryBuildMetadata::decode(std::string_view json)
{
    return fromJSON(BasicJSONCoding::parse(json));
}
