/*
 * Converts manifest.json text to and from BasicSourceLibraryManifest. decode parses without
 * throwing and requires formatVersion as a whole number, enabled as a boolean, and name, version,
 * namespace and entry as strings. encode writes all six keys back as indented JSON. Values are
 * checked only for their types here; readManifest applies the content rules.
 */
#include "Packages/BasicSourceLibraryManifest.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// An integer, also when written as a whole floating-point number (1.0).
std::optional<std::int64_t> integerValue(const nlohmann::json& value)
{
    if (value.is_number_integer()) {
        // An unsigned value above INT64_MAX is refused instead of wrapping to a negative number.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // A whole, finite double below 9e18 in magnitude is converted, so 1.0 gives 1, while 1.5,
        // NaN or 1e19 give nothing. The bound keeps the cast within int64_t.
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e18)
            return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

} // namespace

std::optional<BasicSourceLibraryManifest> BasicSourceLibraryManifest::decode(std::string_view json)
{
    // With exceptions turned off, malformed JSON gives a discarded value instead of throwing.
    const nlohmann::json document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;

    auto text = [&](const char* key) -> const std::string* {
        auto found = document.find(key);
        if (found == document.end() || !found->is_string()) return nullptr;
        return found->get_ptr<const std::string*>();
    };
    auto formatVersion = document.find("formatVersion");
    auto enabled = document.find("enabled");
    const std::string* name = text("name");
    const std::string* version = text("version");
    const std::string* namespaceName = text("namespace");
    const std::string* entry = text("entry");
    if (formatVersion == document.end() || enabled == document.end() || !enabled->is_boolean() || !name || !version ||
        !namespaceName || !entry)
        return std::nullopt;
    const auto formatNumber = integerValue(*formatVersion);
    if (!formatNumber) return std::nullopt;

    BasicSourceLibraryManifest manifest;
    manifest.formatVersion = *formatNumber;
    manifest.name = *name;
    manifest.version = *version;
    manifest.namespaceName = *namespaceName;
    manifest.entry = *entry;
    manifest.enabled = enabled->get<bool>();
    return manifest;
}

std::string BasicSourceLibraryManifest::encode() const
{
    nlohmann::json document; // keys in ascending order
    document["formatVersion"] = formatVersion;
    document["name"] = name;
    document["version"] = version;
    document["namespace"] = namespaceName;
    document["entry"] = entry;
    document["enabled"] = enabled;
    // Indents by two spaces. With the replace handler, invalid UTF-8 in a string is replaced
    // instead of making dump throw.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}
