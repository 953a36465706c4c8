/*
 * Bridges runtime values and their JSON wire form. The constructor from a runtime value copies the
 * one payload that matches its kind. runtimeValue() goes the other way and checks that exactly the
 * matching payload is present, and limits array size and depth. writeValue and readValue map a
 * value to and from a JSON object with a "kind" key plus one optional key per payload.
 * encodeArguments and decodeArguments wrap a list of such objects in one JSON array, and only
 * encoding enforces the byte limit.
 */
#include "Packages/BasicLibraryRPCValue.hpp"

#include "Packages/BasicJSONCodingError.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

// The carried text is stored apart from what(), and equality compares only the case and the
// carried text, so the message never affects ==. payloadTooLarge carries an empty string.
BasicLibraryRPCError::BasicLibraryRPCError(Case errorCase, std::string carried, const std::string& message)
    : std::runtime_error(message), case_(errorCase), carried_(std::move(carried))
{
}

BasicLibraryRPCError BasicLibraryRPCError::invalidValue(std::string message)
{
    // The copy keeps the what() text intact: the constructor's by-value parameter moves out of
    // `message`, so passing `message` itself as the reference argument would read a moved-from
    // string.
    const std::string text = message;
    return BasicLibraryRPCError(Case::invalidValue, std::move(message), text);
}

BasicLibraryRPCError BasicLibraryRPCError::capabilityNotRequested(std::string capability)
{
    // The message is built before `capability` is moved into the carried text.
    const std::string text = "The library did not declare the OS capability '" + capability + "'.";
    return BasicLibraryRPCError(Case::capabilityNotRequested, std::move(capability), text);
}

BasicLibraryRPCError BasicLibraryRPCError::payloadTooLarge()
{
    return BasicLibraryRPCError(Case::payloadTooLarge, {}, "The extension request exceeded the IPC payload limit.");
}

BasicLibraryRPCValue::BasicLibraryRPCValue(Kind kind_, std::optional<double> number_,
                                           std::optional<std::string> string_, std::optional<bool> boolean_,
                                           std::optional<Elements> elements_)
    : kind(kind_), number(number_), string(std::move(string_)), boolean(boolean_), elements(std::move(elements_))
{
}

// Only the payload matching the kind is set; every other optional stays empty. Arrays are
// converted recursively with no entry or depth limit, and the hint at end() costs constant time
// whenever keys arrive in ascending order.
BasicLibraryRPCValue::BasicLibraryRPCValue(const BasicRuntimeValue& value)
{
    switch (value.kind()) {
    case BasicRuntimeValue::Kind::number:
        kind = Kind::number;
        number = value.numberPayload();
        break;
    case BasicRuntimeValue::Kind::string:
        kind = Kind::string;
        string = value.stringPayload();
        break;
    case BasicRuntimeValue::Kind::boolean:
        kind = Kind::boolean;
        boolean = value.booleanPayload();
        break;
    case BasicRuntimeValue::Kind::array: {
        kind = Kind::array;
        Elements converted;
        for (const auto& [key, entry] : value.arrayPayload())
            converted.emplace_hint(converted.end(), key, BasicLibraryRPCValue(entry));
        elements = std::move(converted);
        break;
    }
    // Null carries no payload, so every optional stays empty.
    case BasicRuntimeValue::Kind::null: kind = Kind::null; break;
    }
}

namespace {

// `depth` counts the arrays enclosing `value`, starting at 0 for the top value; each case refuses
// a value that carries any payload foreign to its kind.
BasicRuntimeValue toRuntime(const BasicLibraryRPCValue& value, int depth)
{
    using Kind = BasicLibraryRPCValue::Kind;
    switch (value.kind) {
    case Kind::number:
        // For example, kind number with a number of 3 and a string "x" also set is refused, as are
        // NaN and infinities.
        if (!value.number || !std::isfinite(*value.number) || value.string || value.boolean || value.elements)
            throw BasicLibraryRPCError::invalidValue("Invalid number payload.");
        return BasicRuntimeValue::number(*value.number);
    case Kind::string:
        if (!value.string || value.number || value.boolean || value.elements)
            throw BasicLibraryRPCError::invalidValue("Invalid string payload.");
        return BasicRuntimeValue::string(*value.string);
    case Kind::boolean:
        if (!value.boolean || value.number || value.string || value.elements)
            throw BasicLibraryRPCError::invalidValue("Invalid Boolean payload.");
        return BasicRuntimeValue::boolean(*value.boolean);
    case Kind::array: {
        // An array without an elements map becomes an empty array; only scalar payloads make it
        // invalid.
        if (value.number || value.string || value.boolean)
            throw BasicLibraryRPCError::invalidValue("Invalid array payload.");
        if (!value.elements) return BasicRuntimeValue::array({});
        // The entry count is checked before recursing and reports payloadTooLarge rather than
        // invalidValue. The depth check only applies to arrays holding a map, so maps are accepted
        // at depths 0 to 511.
        if (value.elements->size() > BasicLibraryRPCValue::maximumArrayEntries)
            throw BasicLibraryRPCError::payloadTooLarge();
        if (depth >= BasicLibraryRPCValue::maximumNestingDepth)
            throw BasicLibraryRPCError::invalidValue("Arrays are nested too deeply.");
        BasicRuntimeValue::Array converted;
        for (const auto& [key, entry] : *value.elements)
            converted.emplace_hint(converted.end(), key, toRuntime(entry, depth + 1));
        return BasicRuntimeValue::array(std::move(converted));
    }
    case Kind::null:
        if (value.number || value.string || value.boolean || value.elements)
            throw BasicLibraryRPCError::invalidValue("Invalid null payload.");
        return BasicRuntimeValue::null();
    }
    // Reached only for a kind value outside the enumerators.
    return BasicRuntimeValue::null();
}

} // namespace

BasicRuntimeValue BasicLibraryRPCValue::runtimeValue() const { return toRuntime(*this, 0); }

// These texts are the "kind" strings written to and read from JSON.
std::string_view BasicLibraryRPCValue::rawValue(Kind kind) noexcept
{
    switch (kind) {
    case Kind::number: return "number";
    case Kind::string: return "string";
    case Kind::boolean: return "boolean";
    case Kind::array: return "array";
    case Kind::null: return "null";
    }
    return "null";
}

// A linear search over the five kinds, comparing against the same texts rawValue gives.
std::optional<BasicLibraryRPCValue::Kind> BasicLibraryRPCValue::kindFromRawValue(std::string_view text) noexcept
{
    for (Kind kind : {Kind::number, Kind::string, Kind::boolean, Kind::array, Kind::null})
        if (rawValue(kind) == text) return kind;
    return std::nullopt;
}

namespace {

// Every present payload is written under its own key whatever the kind, so a mismatched value
// still round-trips and is refused only by runtimeValue(). With the > test, values are written
// down to depth 512.
nlohmann::json writeValue(const BasicLibraryRPCValue& value, int depth)
{
    if (depth > BasicLibraryRPCValue::maximumNestingDepth)
        throw BasicJSONCodingError("Arrays are nested too deeply to write.");
    nlohmann::json object = nlohmann::json::object();
    object["kind"] = std::string(BasicLibraryRPCValue::rawValue(value.kind));
    if (value.number) {
        // JSON has no NaN or infinity, so such numbers cannot be written.
        if (!std::isfinite(*value.number))
            throw BasicJSONCodingError("A number that is NaN or infinite cannot be written as JSON.");
        object["number"] = *value.number;
    }
    if (value.string) object["string"] = *value.string;
    if (value.boolean) object["boolean"] = *value.boolean;
    if (value.elements) {
        nlohmann::json members = nlohmann::json::object();
        // Each entry is written recursively one level deeper, keyed by its map key.
        for (const auto& [key, entry] : *value.elements) members[key] = writeValue(entry, depth + 1);
        object["elements"] = std::move(members);
    }
    return object;
}

// Mirrors writeValue: a missing "kind" throws from requiredString, and a payload key holding JSON
// null counts as absent.
BasicLibraryRPCValue readValue(const nlohmann::json& object, int depth)
{
    if (depth > BasicLibraryRPCValue::maximumNestingDepth)
        throw BasicJSONCodingError("Arrays are nested too deeply to read.");
    BasicJSONCoding::requireObject(object, "a value");
    const std::string kindText = BasicJSONCoding::requiredString(object, "kind");
    const auto kind = BasicLibraryRPCValue::kindFromRawValue(kindText);
    if (!kind) throw BasicJSONCodingError("Unknown value kind \"" + kindText + "\".");
    BasicLibraryRPCValue value(*kind);
    if (const auto found = object.find("number"); found != object.end() && !found->is_null()) {
        // Any JSON number, integer or floating, is read as a double.
        if (!found->is_number()) throw BasicJSONCodingError("The key \"number\" must hold a number.");
        value.number = found->get<double>();
    }
    // A "string" key holding a non-string throws from optionalString.
    value.string = BasicJSONCoding::optionalString(object, "string");
    if (const auto found = object.find("boolean"); found != object.end() && !found->is_null()) {
        if (!found->is_boolean()) throw BasicJSONCodingError("The key \"boolean\" must hold true or false.");
        value.boolean = found->get<bool>();
    }
    if (const auto found = object.find("elements"); found != object.end() && !found->is_null()) {
        if (!found->is_object()) throw BasicJSONCodingError("The key \"elements\" must hold an object.");
        BasicLibraryRPCValue::Elements entries;
        for (const auto& [key, entry] : found->items())
            entries.emplace_hint(entries.end(), key, readValue(entry, depth + 1));
        value.elements = std::move(entries);
    }
    return value;
}

} // namespace

nlohmann::json BasicLibraryRPCValue::toJSON() const { return writeValue(*this, 0); }

BasicLibraryRPCValue BasicLibraryRPCValue::fromJSON(const nlohmann::json& object) { return readValue(object, 0); }

// A single encoded value is not checked against maximumPayloadBytes here; callers pass its size to
// requireWithinPayloadLimit.
std::string BasicLibraryRPCValue::encode() const { return BasicJSONCoding::dump(toJSON(), false); }

BasicLibraryRPCValue BasicLibraryRPCValue::decode(std::string_view json)
{
    return fromJSON(BasicJSONCoding::parse(json));
}

void BasicLibraryRPCValue::requireWithinPayloadLimit(std::size_t encodedBytes)
{
    // The limit is inclusive: exactly 8,388,608 bytes passes and one more byte throws.
    if (encodedBytes > maximumPayloadBytes) throw BasicLibraryRPCError::payloadTooLarge();
}

std::string BasicLibraryRPCValue::encodeArguments(const std::vector<BasicLibraryRPCValue>& arguments)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& argument : arguments) list.push_back(argument.toJSON());
    // The whole text is built before its size is checked, so the limit bounds the bytes sent, not
    // the work done.
    std::string text = BasicJSONCoding::dump(list, false);
    requireWithinPayloadLimit(text.size());
    return text;
}

std::vector<BasicLibraryRPCValue> BasicLibraryRPCValue::decodeArguments(std::string_view json)
{
    // Decoding applies no byte limit and no runtimeValue() checks; an empty JSON array gives an
    // empty list.
    const nlohmann::json list = BasicJSONCoding::parse(json);
    if (!list.is_array()) throw BasicJSONCodingError("Expected a JSON array of values.");
    std::vector<BasicLibraryRPCValue> arguments;
    arguments.reserve(list.size());
    for (const auto& item : list) arguments.push_back(fromJSON(item));
    return arguments;
}
