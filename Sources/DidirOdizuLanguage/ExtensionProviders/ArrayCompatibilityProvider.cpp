/*
 * Implements the LDArray members over named in-memory arrays, each a BasicRuntimeValue::Array
 * stored in arrays_ under an identifier such as "LDArray1". invoke() looks up the lowercased
 * member name in a static table of row functions, takes lock_, and calls the row, which reaches
 * the provider's arrays_, nextIdentifier(), find(), save() and load(). A missing array usually
 * yields the string "FAILED" or the number 0 rather than an exception, while file errors throw
 * NativeExtensionError. Save and Load persist one array as a JSON object whose values are
 * type-tagged strings made by encode() and read back by decode().
 */
#include "ExtensionProviders/ArrayCompatibilityProvider.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/NativeExtensionError.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicMemberTable.hpp"
#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

// Shortest round-trip text that always shows a fraction or an exponent: 5.0, 0.1, 1e+20, 1e-05.
std::string numberText(double value)
{
    // Special values come first; zero keeps its sign, so -0.0 stays distinct from 0.0.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    char buffer[64];
    // Scientific to_chars yields the shortest round-trip digits, e.g. 1234.5 gives "1.2345e+03",
    // so digits is "12345" and exponent is 3.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string scientific(buffer, end);
    const auto ePosition = scientific.find('e');
    std::string mantissa = scientific.substr(0, ePosition);
    const int exponent = std::stoi(scientific.substr(ePosition + 1));
    const bool negative = mantissa.front() == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    std::string out = negative ? "-" : "";
    const double magnitude = std::fabs(value);
    // From 1e-4 up to 2^53 the number is written positionally; larger and smaller magnitudes fall
    // through to the exponent form below.
    if (magnitude >= 1e-4 && magnitude < 9007199254740992.0) {
        if (exponent >= 0) {
            const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
            // 5 gives digits "5" with integerDigits 1, hence "5.0". 1234.5 splits after four
            // digits into "1234.5".
            if (digits.size() <= integerDigits)
                out += digits + std::string(integerDigits - digits.size(), '0') + ".0";
            else
                out += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
        } else {
            // A negative exponent prefixes zeros: 0.001 is "1e-03", exponent -3, so "0." plus "00"
            // plus "1" gives "0.001".
            out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    const std::string exponentDigits = std::to_string(std::abs(exponent));
    // The exponent is padded to two digits, so 1e-5 prints as "1e-05" and 1e20 as "1e+20".
    out += (exponentDigits.size() < 2 ? "0" : "") + exponentDigits;
    return out;
}

bool containsIgnoringCase(const std::string& text, const std::string& part)
{
    // Both sides are lowercased before searching, and an empty part matches any text.
    return BasicUnicode::lowercased(text).find(BasicUnicode::lowercased(part)) != std::string::npos;
}

// Turns an errno value into its generic-category message text.
std::string failureDescription(int error) { return std::generic_category().message(error); }

} // namespace

ArrayCompatibilityProvider::ArrayCompatibilityProvider(std::filesystem::path workingDirectory)
    : workingDirectory_(std::move(workingDirectory))
{
}

// The members of LDArray, one row each; they reach the provider's arrays.
struct ArrayMemberRows {
    using Value = BasicRuntimeValue;
    using Arguments = std::vector<BasicRuntimeValue>;
    using Member = Value (*)(ArrayCompatibilityProvider& provider, const std::string& member,
                             const Arguments& arguments);

    // The string "FAILED" is what callers get for a missing array or key.
    static Value failed() { return Value::string("FAILED"); }
    static Value empty() { return Value::string(""); }

    static Value memberCreate(ArrayCompatibilityProvider& provider, const std::string& member,
                              const Arguments& arguments)
    {
        argNumber(arguments, 0, member);
        // Each Create gets a fresh identifier and an empty array, and the identifier is the
        // result.
        std::string identifier = provider.nextIdentifier();
        provider.arrays_[identifier] = {};
        return Value::string(identifier);
    }

    static Value memberDelete(ArrayCompatibilityProvider& provider, const std::string& member,
                              const Arguments& arguments)
    {
        // Erasing an identifier that does not exist changes nothing and still returns "".
        provider.arrays_.erase(argString(arguments, 0, member));
        return empty();
    }

    static Value memberSetValue(ArrayCompatibilityProvider& provider, const std::string& member,
                                const Arguments& arguments)
    {
        const std::string identifier = argString(arguments, 0, member);
        const std::string key = argString(arguments, 1, member);
        auto* array = provider.find(identifier);
        // A missing array or a missing third argument gives "FAILED"; an existing key is
        // overwritten.
        if (!array || arguments.size() < 3) return failed();
        (*array)[key] = arguments[2];
        return empty();
    }

    static Value memberGetValue(ArrayCompatibilityProvider& provider, const std::string& member,
                                const Arguments& arguments)
    {
        const std::string identifier = argString(arguments, 0, member);
        const std::string key = argString(arguments, 1, member);
        auto* array = provider.find(identifier);
        if (!array) return failed();
        const auto found = array->find(key);
        // A missing array and a missing key both produce the same "FAILED" string.
        return found == array->end() ? failed() : found->second;
    }

    static Value memberCopyNew(ArrayCompatibilityProvider& provider, const std::string& member,
                               const Arguments& arguments)
    {
        auto* array = provider.find(argString(arguments, 0, member));
        if (!array) return failed();
        // The new array is an independent copy stored under a fresh identifier.
        auto copy = *array;
        std::string identifier = provider.nextIdentifier();
        provider.arrays_[identifier] = std::move(copy);
        return Value::string(identifier);
    }

    static Value memberCopy(ArrayCompatibilityProvider& provider, const std::string& member, const Arguments& arguments)
    {
        const std::string source = argString(arguments, 0, member);
        const std::string destination = argString(arguments, 1, member);
        auto* from = provider.find(source);
        auto* to = provider.find(destination);
        if (!from || !to) return failed();
        // Copying an array onto itself is skipped; otherwise the destination's whole contents are
        // replaced.
        if (from != to) *to = *from;
        return empty();
    }

    static Value memberCopyToSBArray(ArrayCompatibilityProvider& provider, const std::string& member,
                                     const Arguments& arguments)
    {
        auto* array = provider.find(argString(arguments, 0, member));
        // A missing array gives an empty array value, not "FAILED".
        return Value::array(array ? *array : Value::Array());
    }

    static Value memberSort(ArrayCompatibilityProvider& provider, const std::string& member, const Arguments& arguments)
    {
        auto* array = provider.find(argString(arguments, 0, member));
        if (!array) return failed();
        *array = sortedArray(*array, false);
        return empty();
    }

    static Value memberCount(ArrayCompatibilityProvider& provider, const std::string& member,
                             const Arguments& arguments)
    {
        auto* array = provider.find(argString(arguments, 0, member));
        if (!array) return Value::number(0);
        // Only entries whose text form is non-empty are counted, so keys set to "" are left out.
        const auto counted = std::count_if(array->begin(), array->end(),
                                           [](const auto& entry) { return !entry.second.stringValue().empty(); });
        return Value::number(static_cast<double>(counted));
    }

    static Value memberSortIndex(ArrayCompatibilityProvider& provider, const std::string& member,
                                 const Arguments& arguments)
    {
        const std::string identifier = argString(arguments, 0, member);
        const std::string resultIdentifier = argString(arguments, 1, member);
        auto* array = provider.find(identifier);
        auto* result = provider.find(resultIdentifier);
        if (!array || !result) return failed();
        // The pairs are copied out before result is overwritten, so one identifier can serve as
        // both source and result.
        std::vector<std::pair<std::string, std::string>> keyed; // key, text form of value
        for (const auto& [key, value] : *array) keyed.emplace_back(key, value.stringValue());
        // A stable sort by the values' text; ties keep the source's key order. For {a:"b", c:"a"}
        // the result is {"1":"c", "2":"a"}.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return BasicUnicode::standardCompare(a.second, b.second) < 0;
        });
        Value::Array index;
        for (std::size_t position = 0; position < keyed.size(); ++position)
            index.emplace(std::to_string(position + 1), Value::string(keyed[position].first));
        *result = std::move(index);
        return empty();
    }

    static Value memberSearch(ArrayCompatibilityProvider& provider, const std::string& member,
                              const Arguments& arguments)
    {
        const std::string identifier = argString(arguments, 0, member);
        const std::string searched = argString(arguments, 1, member);
        const std::string resultIdentifier = argString(arguments, 2, member);
        auto* array = provider.find(identifier);
        auto* result = provider.find(resultIdentifier);
        // Search reports 0 when either array is missing, and the result array is left untouched.
        if (!array || !result) return Value::number(0);
        Value::Array kept; // std::map order is byte order, which for UTF-8 is code-point order
        for (const auto& [key, value] : *array)
            if (containsIgnoringCase(value.stringValue(), searched))
                kept.emplace(std::to_string(kept.size() + 1), Value::string(key));
        const double count = static_cast<double>(kept.size());
        *result = std::move(kept);
        // The return value is the match count, which equals the number of entries now in the
        // result array.
        return Value::number(count);
    }

    static Value memberSave(ArrayCompatibilityProvider& provider, const std::string& member, const Arguments& arguments)
    {
        const std::string identifier = argString(arguments, 0, member);
        return provider.save(identifier, argString(arguments, 1, member));
    }

    static Value memberLoad(ArrayCompatibilityProvider& provider, const std::string& member, const Arguments& arguments)
    {
        const std::string identifier = argString(arguments, 0, member);
        return provider.load(identifier, argString(arguments, 1, member));
    }

    static const BasicMemberTable<Member>& table()
    {
        static const BasicMemberTable<Member> rows = {
            {"Create", memberCreate},
            {"Delete", memberDelete},
            {"SetValue", memberSetValue},
            {"GetValue", memberGetValue},
            {"CopyNew", memberCopyNew},
            {"Copy", memberCopy},
            {"CopyToSBArray", memberCopyToSBArray},
            {"Sort", memberSort},
            {"Count", memberCount},
            {"SortIndex", memberSortIndex},
            {"Search", memberSearch},
            {"Save", memberSave},
            {"Load", memberLoad},
        };
        return rows;
    }
};

std::optional<BasicRuntimeValue> ArrayCompatibilityProvider::invoke(const std::string& member,
                                                                    const std::vector<BasicRuntimeValue>& arguments)
{
    // Lookup uses the lowercased name, so members match case-insensitively; names not in the table
    // return nullopt without taking the lock.
    const ArrayMemberRows::Member* found = ArrayMemberRows::table().find(lowercasedMember(member));
    if (!found) return std::nullopt;
    // The lock guards arrays_ and nextID_ for the whole row call, including file access in Save
    // and Load.
    std::lock_guard guard(lock_);
    return (*found)(*this, member, arguments);
}

std::string ArrayCompatibilityProvider::nextIdentifier()
{
    // The counter saturates at INT64_MAX instead of overflowing; from then on, each call returns
    // that same identifier.
    std::string identifier = "LDArray" + std::to_string(nextID_);
    if (nextID_ < INT64_MAX) ++nextID_;
    return identifier;
}

BasicRuntimeValue::Array* ArrayCompatibilityProvider::find(const std::string& identifier)
{
    const auto found = arrays_.find(identifier);
    // The pointer refers into arrays_ and is used only while invoke() holds the lock.
    return found == arrays_.end() ? nullptr : &found->second;
}

// A tag of one character plus ':' selects the type. "n:5.0" gives 5, "b:1" gives true, and "z:"
// gives null; any other tag, such as "s:", yields its payload as a string. Text without a tag,
// like "hello", stays whole, and an unparseable number becomes 0.
BasicRuntimeValue ArrayCompatibilityProvider::decode(const std::string& text)
{
    const auto characters = BasicUnicode::characters(text);
    if (characters.size() < 2 || characters[1] != ":") return BasicRuntimeValue::string(text);
    const std::string payload = text.substr(characters[0].size() + 1);
    if (characters[0] == "n") return BasicRuntimeValue::number(BasicNumberText::parse(payload).value_or(0));
    if (characters[0] == "b") return BasicRuntimeValue::boolean(payload == "1");
    if (characters[0] == "z") return BasicRuntimeValue::null();
    return BasicRuntimeValue::string(payload);
}

// Each value is stored as a tagged string that decode() reverses; a nested array is not kept and
// becomes the string "[Array]".
std::string ArrayCompatibilityProvider::encode(const BasicRuntimeValue& value)
{
    switch (value.kind()) {
    case BasicRuntimeValue::Kind::string: return "s:" + value.stringPayload();
    case BasicRuntimeValue::Kind::number: return "n:" + numberText(value.numberPayload());
    case BasicRuntimeValue::Kind::boolean: return value.booleanPayload() ? "b:1" : "b:0";
    case BasicRuntimeValue::Kind::null: return "z:";
    case BasicRuntimeValue::Kind::array: break;
    }
    return "s:[Array]";
}

std::string ArrayCompatibilityProvider::encodeFile(const BasicRuntimeValue::Array& array)
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : array) object[key] = encode(value);
    // Compact output; invalid UTF-8 in keys or values is replaced rather than raising an
    // exception.
    const std::string compact = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string escaped;
    escaped.reserve(compact.size());
    for (char c : compact) { // a slash can only stand inside a JSON string here
        // Each '/' becomes "\/", which JSON readers, load() included, read back as '/'.
        if (c == '/') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

BasicRuntimeValue ArrayCompatibilityProvider::save(const std::string& identifier, const std::string& path)
{
    auto* array = find(identifier);
    if (!array) return BasicRuntimeValue::number(0);
    // The path is resolved through projectURL against the working directory, and missing parent
    // folders are created.
    const auto file = projectURL(path, workingDirectory_);
    std::error_code error;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    if (error) throw NativeExtensionError::operation("Arrays.Save failed: " + error.message());
    const std::string text = encodeFile(*array);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Failing to open the file and failing to write or close it both report the errno message.
    if (!out) throw NativeExtensionError::operation("Arrays.Save failed: " + failureDescription(errno));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw NativeExtensionError::operation("Arrays.Save failed: " + failureDescription(errno));
    // The result is the number of entries saved; a missing array gives 0 and touches no file.
    return BasicRuntimeValue::number(static_cast<double>(array->size()));
}

BasicRuntimeValue ArrayCompatibilityProvider::load(const std::string& identifier, const std::string& path)
{
    auto* array = find(identifier);
    if (!array) return BasicRuntimeValue::number(0);
    const auto file = projectURL(path, workingDirectory_);
    std::error_code error;
    // A directory is reported with the EISDIR message; an error from the check itself is ignored
    // here.
    if (std::filesystem::is_directory(file, error))
        throw NativeExtensionError::operation("Arrays.Load failed: " + failureDescription(EISDIR));
    std::string contents;
    try {
        // The read is capped at maximumDataFileBytes. A failure with code 0 reports the exception
        // text, and any other code reports its errno message.
        contents = BasicBoundedFileReader::readAll(file, BasicBoundedFileReader::maximumDataFileBytes);
    } catch (const BasicPlatformError& failure) {
        if (failure.code() == 0)
            throw NativeExtensionError::operation(std::string("Arrays.Load failed: ") + failure.what());
        throw NativeExtensionError::operation("Arrays.Load failed: " + failureDescription(failure.code()));
    }
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(contents);
    } catch (const nlohmann::json::exception& thrown) {
        throw NativeExtensionError::operation(std::string("Arrays.Load failed: ") + thrown.what());
    }
    BasicRuntimeValue::Array entries;
    // A JSON value that is not an object loads as empty, and any non-string value clears every
    // entry, so a load is never partial. Either way the array is replaced and its new size is
    // returned.
    if (parsed.is_object()) {
        for (const auto& [key, value] : parsed.items()) {
            if (!value.is_string()) {
                entries.clear();
                break;
            }
            entries[key] = decode(value.get<std::string>());
        }
    }
    *array = std::move(entries);
    return BasicRuntimeValue::number(static_cast<double>(array->size()));
}

// Member names come from the same table that invoke() searches.
std::vector<std::string> ArrayCompatibilityProvider::memberNames() { return ArrayMemberRows::table().names(); }
