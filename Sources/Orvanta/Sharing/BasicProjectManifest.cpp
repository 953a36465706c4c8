/*
 * Writes and reads the project manifest as JSON with nlohmann; decoding turns every failure (bad
 * JSON, a non-object, a missing or mistyped key) into one std::runtime_error whose text opens with
 * the same sentence.
 */
#include "Sharing/BasicProjectManifest.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {
std::runtime_error unreadable(const std::string& why)
{
    return std::runtime_error("The shared project's manifest could not be read: " + why);
}

// Throws the "missing" error rather than letting nlohmann throw its own exception for an absent
// key.
const nlohmann::json& required(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end()) throw unreadable(std::string("the key '") + key + "' is missing.");
    return *found;
}
} // namespace

std::string BasicProjectManifest::encoded() const
{
    // nlohmann's objects keep their keys sorted.
    const nlohmann::json object{{"entryPoint", entryPoint}, {"format", format}, {"title", title}};
    return object.dump(2) + "\n";
}

BasicProjectManifest BasicProjectManifest::decode(std::string_view json)
{
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception&) {
        throw unreadable("it is not valid JSON.");
    }
    if (!object.is_object()) throw unreadable("it is not a JSON object.");
    BasicProjectManifest manifest;
    // All three keys are checked for presence before any type, so a manifest lacking "title"
    // reports that even when "format" is also mistyped.
    const nlohmann::json& entryPoint = required(object, "entryPoint");
    const nlohmann::json& format = required(object, "format");
    const nlohmann::json& title = required(object, "title");
    if (!entryPoint.is_string()) throw unreadable("'entryPoint' is not a text.");
    if (!format.is_number_integer()) throw unreadable("'format' is not a whole number.");
    if (!title.is_string()) throw unreadable("'title' is not a text.");
    manifest.entryPoint = entryPoint.get<std::string>();
    manifest.title = title.get<std::string>();
    // nlohmann holds a positive integer above INT64_MAX as unsigned, and it clamps:
    // 18446744073709551615 becomes 9223372036854775807; every other whole number, negatives
    // included, fits int64_t.
    if (format.is_number_unsigned() && format.get<std::uint64_t>() > INT64_MAX)
        manifest.format = INT64_MAX;
    else
        manifest.format = format.get<std::int64_t>();
    return manifest;
}
