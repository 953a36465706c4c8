#include "Capabilities/ORVOSWire.hpp"

#include <chrono>

#include "Foundation/BasicBase64.hpp"

ORVOSTimePoint ORVOSTimePoint::now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return {std::chrono::duration<double>(sinceEpoch).count() - referenceDateOffset};
}

namespace ORVOSWire {

void fail(const std::string& path, const std::string& what)
{
    throw ORVOSDecodingError("The value of \"" + (path.empty() ? std::string("the record") : path) + "\" must be " + what + ".");
}

std::string base64Encode(const ORVOSBytes& bytes)
{
    return BasicBase64::encode(bytes);
}

ORVOSBytes base64Decode(const std::string& text, const std::string& path)
{
    auto bytes = BasicBase64::decode(text);
    if (!bytes)
        fail(path, "valid Base64");
    return std::move(*bytes);
}

std::int64_t decodeInteger(const JSON& value, const std::string& path, std::int64_t minimum, std::int64_t maximum)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(maximum))
            fail(path, "an integer in range");
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < minimum || number > maximum)
            fail(path, "an integer in range");
        return number;
    }
    if (value.is_number_float()) {
        // A whole number written with a fraction or exponent ("2.0", "1e3") is still an integer.
        const double number = value.get<double>();
        if (std::trunc(number) != number || number < static_cast<double>(minimum) || number >= -static_cast<double>(INT64_MIN)
            || number > static_cast<double>(maximum))
            fail(path, "an integer");
        return static_cast<std::int64_t>(number);
    }
    fail(path, "an integer");
}

JSON parse(std::string_view bytes)
{
    const auto depthGuard = [](int depth, JSON::parse_event_t, JSON&) {
        if (depth > maximumDepth)
            throw ORVOSDecodingError("The reply is nested more than " + std::to_string(maximumDepth) + " levels deep.");
        return true;
    };
    try {
        return JSON::parse(bytes.begin(), bytes.end(), depthGuard);
    } catch (const nlohmann::json::exception& error) {
        throw ORVOSDecodingError(std::string("The reply is not valid JSON: ") + error.what());
    }
}

std::string dump(const JSON& value)
{
    try {
        return value.dump();
    } catch (const nlohmann::json::exception& error) {
        throw ORVOSEncodingError(std::string("The record cannot be written as JSON: ") + error.what());
    }
}

} // namespace ORVOSWire
