#pragma once
// The wire form of the capability records: one compact JSON object per record whose keys are the
// field names. A record lists its fields once (`wireFields`); encoding and decoding both read
// that list. Absent optional fields are left out, and a missing or null optional key reads as
// absent; a missing, null or mistyped required key fails the whole record; unknown keys are
// ignored; bytes are strict standard Base64; integers are exact int64; a time point is seconds
// since 2001-01-01 00:00:00 UTC; a number that is not finite cannot be encoded.
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

using ORVOSBytes = std::vector<std::uint8_t>;

// A moment as seconds since 2001-01-01 00:00:00 UTC.
struct ORVOSTimePoint {
    double secondsSinceReferenceDate = 0;
    bool operator==(const ORVOSTimePoint&) const = default;

    static ORVOSTimePoint now();
    // Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double referenceDateOffset = 978307200.0;
};

// Reply bytes that do not decode as the expected record. Never a capability error.
class ORVOSDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A record that cannot be written (a number that is not finite).
class ORVOSEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace ORVOSWire {

using JSON = nlohmann::ordered_json;

// Deepest nesting of arrays and objects a reply may have.
inline constexpr int maximumDepth = 64;

template <class Record, class Member> struct Field {
    const char* key;
    Member Record::*member;
};

template <class Record, class Member> constexpr Field<Record, Member> field(const char* key, Member Record::*member)
{
    return {key, member};
}

// A text enumeration specialises TextCases with its {value, text} pairs in `cases`.
template <class T> struct TextCases;

template <class T>
concept TextEnumeration = std::is_enum_v<T> && requires
{
    TextCases<T>::cases;
};

template <class T>
concept Record = requires
{
    T::wireFields;
};

template <class T> struct IsOptional : std::false_type {
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {
};

std::string describeType(const JSON& value);
[[noreturn]] void fail(const std::string& path, const std::string& what);

ORVOSBytes base64Decode(const std::string& text, const std::string& path);

template <class T> struct Codec;

// Appends a JSON string literal; throws ORVOSEncodingError for text that is not valid UTF-8.
void writeString(std::string& out, std::string_view text);
// Appends a finite number as JSON; whole numbers without a fraction ("30", not "30.0").
void writeNumber(std::string& out, double value);
void writeInteger(std::string& out, std::int64_t value);
void writeBase64(std::string& out, const ORVOSBytes& bytes);

template <> struct Codec<std::string> {
    static void write(std::string& out, const std::string& value) { writeString(out, value); }
    static std::string decode(const JSON& value, const std::string& path)
    {
        if (!value.is_string()) fail(path, "a string");
        return value.get<std::string>();
    }
};

template <> struct Codec<bool> {
    static void write(std::string& out, bool value) { out += value ? "true" : "false"; }
    static bool decode(const JSON& value, const std::string& path)
    {
        if (!value.is_boolean()) fail(path, "a boolean");
        return value.get<bool>();
    }
};

template <> struct Codec<double> {
    static void write(std::string& out, double value) { writeNumber(out, value); }
    static double decode(const JSON& value, const std::string& path)
    {
        if (!value.is_number()) fail(path, "a number");
        return value.get<double>();
    }
};

std::int64_t decodeInteger(const JSON& value, const std::string& path, std::int64_t minimum, std::int64_t maximum);

template <> struct Codec<std::int64_t> {
    static void write(std::string& out, std::int64_t value) { writeInteger(out, value); }
    static std::int64_t decode(const JSON& value, const std::string& path)
    {
        return decodeInteger(value, path, INT64_MIN, INT64_MAX);
    }
};

template <> struct Codec<std::int32_t> {
    static void write(std::string& out, std::int32_t value) { writeInteger(out, value); }
    static std::int32_t decode(const JSON& value, const std::string& path)
    {
        return static_cast<std::int32_t>(decodeInteger(value, path, INT32_MIN, INT32_MAX));
    }
};

template <> struct Codec<ORVOSBytes> {
    static void write(std::string& out, const ORVOSBytes& value) { writeBase64(out, value); }
    static ORVOSBytes decode(const JSON& value, const std::string& path)
    {
        if (!value.is_string()) fail(path, "a Base64 string");
        return base64Decode(value.get_ref<const std::string&>(), path);
    }
};

template <> struct Codec<ORVOSTimePoint> {
    static void write(std::string& out, const ORVOSTimePoint& value)
    {
        writeNumber(out, value.secondsSinceReferenceDate);
    }
    static ORVOSTimePoint decode(const JSON& value, const std::string& path)
    {
        return {Codec<double>::decode(value, path)};
    }
};

template <class T> struct Codec<std::vector<T>> {
    static void write(std::string& out, const std::vector<T>& values)
    {
        out += '[';
        for (std::size_t index = 0; index < values.size(); ++index) {
            if (index > 0) out += ',';
            Codec<T>::write(out, values[index]);
        }
        out += ']';
    }
    static std::vector<T> decode(const JSON& value, const std::string& path)
    {
        if (!value.is_array()) fail(path, "an array");
        std::vector<T> values;
        values.reserve(value.size());
        std::size_t index = 0;
        for (const auto& element : value)
            values.push_back(Codec<T>::decode(element, path + "[" + std::to_string(index++) + "]"));
        return values;
    }
};

template <class T> struct Codec<std::map<std::string, T>> {
    static void write(std::string& out, const std::map<std::string, T>& values)
    {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : values) {
            if (!first) out += ',';
            first = false;
            writeString(out, key);
            out += ':';
            Codec<T>::write(out, value);
        }
        out += '}';
    }
    static std::map<std::string, T> decode(const JSON& value, const std::string& path)
    {
        if (!value.is_object()) fail(path, "an object");
        std::map<std::string, T> values;
        for (const auto& [key, element] : value.items())
            values.emplace(key, Codec<T>::decode(element, path + "." + key));
        return values;
    }
};

template <TextEnumeration T> struct Codec<T> {
    static void write(std::string& out, T value)
    {
        for (const auto& [candidate, text] : TextCases<T>::cases)
            if (candidate == value) return writeString(out, text);
        throw ORVOSEncodingError("The value is not a case of its enumeration.");
    }
    static T decode(const JSON& value, const std::string& path)
    {
        if (value.is_string())
            for (const auto& [candidate, text] : TextCases<T>::cases)
                if (value.get_ref<const std::string&>() == text) return candidate;
        fail(path, "one of the enumeration's texts");
    }
};

template <Record T> struct Codec<T> {
    static void write(std::string& out, const T& record)
    {
        out += '{';
        bool first = true;
        std::apply([&](const auto&... fields) { (writeField(out, first, record, fields), ...); }, T::wireFields);
        out += '}';
    }
    static T decode(const JSON& value, const std::string& path)
    {
        if (!value.is_object()) fail(path, "an object");
        T record{};
        std::apply([&](const auto&... fields) { (decodeField(value, record, fields, path), ...); }, T::wireFields);
        return record;
    }

private:
    template <class Member>
    static void writeField(std::string& out, bool& first, const T& record, const Field<T, Member>& field)
    {
        const Member& member = record.*(field.member);
        if constexpr (IsOptional<Member>::value) {
            if (!member) return;
        }
        if (!first) out += ',';
        first = false;
        out += '"';
        out += field.key; // keys are plain ASCII names
        out += "\":";
        if constexpr (IsOptional<Member>::value)
            Codec<typename Member::value_type>::write(out, *member);
        else
            Codec<Member>::write(out, member);
    }
    template <class Member>
    static void decodeField(const JSON& object, T& record, const Field<T, Member>& field, const std::string& path)
    {
        const std::string fieldPath = path.empty() ? std::string(field.key) : path + "." + field.key;
        const auto found = object.find(field.key);
        if constexpr (IsOptional<Member>::value) {
            if (found == object.end() || found->is_null())
                record.*(field.member) = std::nullopt;
            else
                record.*(field.member) = Codec<typename Member::value_type>::decode(*found, fieldPath);
        } else {
            if (found == object.end()) throw ORVOSDecodingError("The key \"" + fieldPath + "\" is missing.");
            record.*(field.member) = Codec<Member>::decode(*found, fieldPath);
        }
    }
};

// Parses reply bytes as JSON with a depth bound; malformed JSON, invalid UTF-8, numbers out of
// range and over-deep nesting throw ORVOSDecodingError.
JSON parse(std::string_view bytes);

// The compact JSON text of a value.
template <class T> std::string encodeText(const T& value)
{
    std::string out;
    Codec<T>::write(out, value);
    return out;
}

template <class T> ORVOSBytes encode(const T& value)
{
    const std::string text = encodeText(value);
    return ORVOSBytes(text.begin(), text.end());
}

template <class T> T decode(std::string_view bytes) { return Codec<T>::decode(parse(bytes), std::string()); }

template <class T> T decode(const ORVOSBytes& bytes)
{
    return decode<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace ORVOSWire
