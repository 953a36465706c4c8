#pragma once
// JSON reading and writing of the native-library records: malformed or over-deep JSON, a missing
// key, a value of the wrong JSON type, or a number that JSON cannot hold.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class BasicJSONCodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace BasicJSONCoding {

// Deepest nesting of JSON objects and arrays accepted when reading; deeper documents are refused
// while parsing, before anything recursive touches them.
inline constexpr int maximumDepth = 1024;

// Parses JSON text; throws BasicJSONCodingError for malformed or too deeply nested text.
nlohmann::json parse(std::string_view text);
// Compact or pretty-printed (two spaces, keys ascending) text; throws BasicJSONCodingError
// for texts that are not valid UTF-8.
std::string dump(const nlohmann::json& document, bool pretty);

// Readers of one object member. A missing key or a wrong JSON type throws BasicJSONCodingError;
// the optional forms read a missing key or JSON null as absent.
const nlohmann::json& requiredMember(const nlohmann::json& object, const char* key);
std::string requiredString(const nlohmann::json& object, const char* key);
std::optional<std::string> optionalString(const nlohmann::json& object, const char* key);
std::int64_t requiredInteger(const nlohmann::json& object, const char* key);
std::optional<std::int64_t> optionalInteger(const nlohmann::json& object, const char* key);
std::vector<std::string> stringList(const nlohmann::json& value, const char* key);
void requireObject(const nlohmann::json& value, const char* what);

} // namespace BasicJSONCoding
