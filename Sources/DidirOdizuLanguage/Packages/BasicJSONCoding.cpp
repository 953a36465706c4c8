/*
 * Wraps nlohmann::json parsing and writing so failures surface as BasicJSONCodingError with a
 * readable message. It also provides typed accessors for object members. parse enforces
 * maximumDepth through the parser callback. The accessors tell a missing key from a value of the
 * wrong type, and the optional ones treat null like an absent key.
 */
#include "Foundation/BasicJSONInteger.hpp"
#include "Packages/BasicJSONCodingError.hpp"

#include <cmath>

namespace BasicJSONCoding {

nlohmann::json parse(std::string_view text)
{
    // The callback runs for every parse event with the current nesting depth; returning true keeps
    // every value, and throwing ends the parse.
    const auto depthGuard = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > maximumDepth)
            throw BasicJSONCodingError("The JSON is nested more than " + std::to_string(maximumDepth) +
                                       " levels deep.");
        return true;
    };
    try {
        return nlohmann::json::parse(text.begin(), text.end(), depthGuard);
    } catch (const nlohmann::json::exception& error) {
        throw BasicJSONCodingError(std::string("The data is not valid JSON: ") + error.what());
    }
}

std::string dump(const nlohmann::json& document, bool pretty)
{
    try {
        // pretty output indents by 2 spaces. dump can throw, for example on a string that is not
        // valid UTF-8.
        return pretty ? document.dump(2) : document.dump();
    } catch (const nlohmann::json::exception& error) {
        throw BasicJSONCodingError(std::string("The value cannot be written as JSON: ") + error.what());
    }
}

void requireObject(const nlohmann::json& value, const char* what)
{
    if (!value.is_object()) throw BasicJSONCodingError(std::string("Expected a JSON object for ") + what + ".");
}

const nlohmann::json& requiredMember(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    // Only absence is checked here; callers check the value's type.
    if (found == object.end()) throw BasicJSONCodingError(std::string("The key \"") + key + "\" is missing.");
    return *found;
}

namespace {

[[noreturn]] void wrongType(const char* key, const char* expected)
{
    throw BasicJSONCodingError(std::string("The key \"") + key + "\" must hold " + expected + ".");
}

std::int64_t integerOf(const nlohmann::json& value, const char* key)
{
    if (const std::optional<std::int64_t> integer = basicJSONInteger(value)) return *integer;
    // wrongType never returns, so no return statement follows.
    wrongType(key, "an integer");
}

} // namespace

std::string requiredString(const nlohmann::json& object, const char* key)
{
    const auto& value = requiredMember(object, key);
    if (!value.is_string()) wrongType(key, "a string");
    return value.get<std::string>();
}

std::optional<std::string> optionalString(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    // A null value counts as absent rather than as a wrong type.
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) wrongType(key, "a string");
    return found->get<std::string>();
}

std::int64_t requiredInteger(const nlohmann::json& object, const char* key)
{
    return integerOf(requiredMember(object, key), key);
}

std::optional<std::int64_t> optionalInteger(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    // Present values must be whole numbers within 64 bits, exactly as for required integers.
    return integerOf(*found, key);
}

std::vector<std::string> stringList(const nlohmann::json& value, const char* key)
{
    // The key serves only the message. One non-string item rejects the whole list.
    if (!value.is_array()) wrongType(key, "an array of strings");
    std::vector<std::string> list;
    list.reserve(value.size());
    for (const auto& item : value) {
        if (!item.is_string()) wrongType(key, "an array of strings");
        list.push_back(item.get<std::string>());
    }
    return list;
}

} // namespace BasicJSONCoding
