/*
 * Reads, decodes, encodes and validates an executable extension's manifest, a JSON object with
 * seven required keys. load reads the file under a size bound, parses it, decodes it with fromJSON
 * and then runs validate. Each stage throws its own exception family, and a manifest that decodes
 * can still be rejected by validate. Equality compares texts by canonical Unicode equivalence, so
 * manifests that differ only in normalization form are equal.
 */
#include "Packages/BasicExecutableExtensionManifest.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include "Core/BasicExtensionError.hpp"
#include "Foundation/BasicIdentifierRule.hpp"
#include "Foundation/BasicJSONInteger.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <cerrno>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

namespace {

std::int64_t decodeInteger(const nlohmann::json& value, const char* key)
{
    // basicJSONInteger yields a value only for whole numbers that fit in 64 bits; anything else is
    // thrown as an nlohmann type_error naming the key.
    if (const std::optional<std::int64_t> integer = basicJSONInteger(value)) return *integer;
    throw nlohmann::json::type_error::create(
        302, std::string("the value of \"") + key + "\" is not a whole number that fits in 64 bits", &value);
}

// at() throws when the key is missing, and get() throws when the value is not a string.
std::string decodeString(const nlohmann::json& object, const char* key) { return object.at(key).get<std::string>(); }

// The exact byte comparison runs first; canonical comparison is tried only when the bytes differ.
bool textsEqual(const std::string& a, const std::string& b) { return a == b || BasicUnicode::canonicallyEqual(a, b); }

} // namespace

BasicExecutableExtensionManifest BasicExecutableExtensionManifest::fromJSON(const nlohmann::json& json)
{
    if (!json.is_object())
        throw nlohmann::json::type_error::create(302, "an extension manifest must be a JSON object", &json);
    BasicExecutableExtensionManifest manifest;
    // Any whole number is accepted here; validate rejects versions other than 1.
    manifest.formatVersion = decodeInteger(json.at("formatVersion"), "formatVersion");
    manifest.name = decodeString(json, "name");
    manifest.version = decodeString(json, "version");
    manifest.namespaceName = decodeString(json, "namespace");
    manifest.providerType = decodeString(json, "providerType");
    manifest.minimumOrvantaVersion = decodeString(json, "minimumOrvantaVersion");
    manifest.summary = decodeString(json, "summary");
    return manifest;
}

nlohmann::json BasicExecutableExtensionManifest::toJSON() const
{
    return nlohmann::json{
        {"formatVersion", formatVersion},
        {"name", name},
        {"version", version},
        {"namespace", namespaceName},
        {"providerType", providerType},
        {"minimumOrvantaVersion", minimumOrvantaVersion},
        {"summary", summary},
    };
}

BasicExecutableExtensionManifest BasicExecutableExtensionManifest::load(const std::filesystem::path& path)
{
    std::string contents;
    try {
        contents = BasicBoundedFileReader::readAll(path, BasicBoundedFileReader::maximumManifestBytes);
    } catch (const BasicPlatformError& failure) {
        // When the reader's failure carries no error code, EFBIG is reported in its place.
        throw std::filesystem::filesystem_error(
            "cannot read the extension manifest", path,
            std::error_code(failure.code() ? failure.code() : EFBIG, std::generic_category()));
    }
    // A parse error propagates as nlohmann's exception, and validation runs only on a fully
    // decoded manifest.
    BasicExecutableExtensionManifest manifest = fromJSON(nlohmann::json::parse(contents));
    manifest.validate();
    return manifest;
}

void BasicExecutableExtensionManifest::validate() const
{
    if (formatVersion != 1) throw BasicExtensionError::unsupportedManifestVersion(formatVersion);
    if (!BasicIdentifierRule::isIdentifier(namespaceName)) throw BasicExtensionError::invalidNamespace(namespaceName);
    // A name made only of whitespace counts as missing; the provider type may contain dots.
    if (BasicUnicode::trimmed(name).empty() || !BasicIdentifierRule::isIdentifier(providerType, /*allowDots=*/true))
        throw BasicExtensionError::invalidManifest("An extension needs a name and a valid Swift provider type.");
}

bool operator==(const BasicExecutableExtensionManifest& a, const BasicExecutableExtensionManifest& b)
{
    // formatVersion must match exactly; the text fields compare as in textsEqual.
    return a.formatVersion == b.formatVersion && textsEqual(a.name, b.name) && textsEqual(a.version, b.version) &&
        textsEqual(a.namespaceName, b.namespaceName) && textsEqual(a.providerType, b.providerType) &&
        textsEqual(a.minimumOrvantaVersion, b.minimumOrvantaVersion) && textsEqual(a.summary, b.summary);
}
