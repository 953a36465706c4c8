/*
 * Converts dependency classifications to and from their text names, and gives each inspection
 * record a file-URL helper, an identity key and a JSON form. fromJSON reverses toJSON, so a record
 * comes back equal after a round trip.
 */
#include "Packages/BasicSwiftPackageDependencyInspection.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <nlohmann/json.hpp>

namespace BasicSwiftPackageDependencyClassificationText {

std::string rawValue(BasicSwiftPackageDependencyClassification classification)
{
    switch (classification) {
    case BasicSwiftPackageDependencyClassification::bundledORV: return "bundledORV";
    case BasicSwiftPackageDependencyClassification::external: return "external";
    case BasicSwiftPackageDependencyClassification::unresolved: return "unresolved";
    }
    // Reached only for a value outside the three enumerators; it falls back to "unresolved", which
    // blocksHostLink treats as blocking.
    return "unresolved";
}

std::optional<BasicSwiftPackageDependencyClassification> fromRawValue(std::string_view text)
{
    // Matching is exact and case-sensitive, so "External" yields nothing.
    if (text == "bundledORV") return BasicSwiftPackageDependencyClassification::bundledORV;
    if (text == "external") return BasicSwiftPackageDependencyClassification::external;
    if (text == "unresolved") return BasicSwiftPackageDependencyClassification::unresolved;
    return std::nullopt;
}

bool blocksHostLink(BasicSwiftPackageDependencyClassification classification)
{
    return classification != BasicSwiftPackageDependencyClassification::bundledORV;
}

} // namespace BasicSwiftPackageDependencyClassificationText

std::string BasicSwiftPackageDependencyInspection::fileURL(const std::filesystem::path& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
            c == '-' || c == '_' || c == '.' || c == '~';
        if (plain)
            out += static_cast<char>(c);
        else
            out += {'%', hex[c >> 4], hex[c & 15]};
    }
    return out;
}

std::string BasicSwiftPackageDependencyInspection::id() const
{
    // Name "MyLib" with location "path: ../MyLib" gives "mylib|path: ../MyLib". Names that differ
    // only in case share a key, while different locations do not.
    return BasicUnicode::lowercased(name) + "|" + sourceLocation;
}

nlohmann::json BasicSwiftPackageDependencyInspection::toJSON() const
{
    nlohmann::json json = {
        {"name", name},
        {"sourceLocation", sourceLocation},
        {"classification", BasicSwiftPackageDependencyClassificationText::rawValue(classification)},
        {"detail", detail},
    };
    // An absent resolvedURL is omitted rather than written as null; fromJSON accepts both forms.
    if (resolvedURL) json["resolvedURL"] = *resolvedURL;
    return json;
}

BasicSwiftPackageDependencyInspection BasicSwiftPackageDependencyInspection::fromJSON(const nlohmann::json& json)
{
    BasicSwiftPackageDependencyInspection record;
    record.name = json.at("name").get<std::string>();
    record.sourceLocation = json.at("sourceLocation").get<std::string>();
    record.detail = json.at("detail").get<std::string>();
    const std::string classification = json.at("classification").get<std::string>();
    const auto parsed = BasicSwiftPackageDependencyClassificationText::fromRawValue(classification);
    // An unknown classification string is raised as a JSON type error. It therefore reaches
    // callers through the same nlohmann exception path as a missing key or a wrong type.
    if (!parsed)
        throw nlohmann::json::type_error::create(302, "unknown dependency classification '" + classification + "'",
                                                 &json);
    record.classification = *parsed;
    const auto url = json.find("resolvedURL");
    if (url != json.end() && !url->is_null()) {
        record.resolvedURL = url->get<std::string>();
    }
    return record;
}
