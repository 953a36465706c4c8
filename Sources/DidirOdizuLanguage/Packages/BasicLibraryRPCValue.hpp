#pragma once
// The JSON form of one runtime value on the link between the application and Brisola.
#include "Core/BasicRuntimeValue.hpp"

#include <cstddef>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Error of the wire codec and of Brisola's check of capability requests.
class BasicLibraryRPCError : public std::runtime_error {
public:
    enum class Case { invalidValue, capabilityNotRequested, payloadTooLarge };

    static BasicLibraryRPCError invalidValue(std::string message);
    static BasicLibraryRPCError capabilityNotRequested(std::string capability);
    static BasicLibraryRPCError payloadTooLarge();

    Case errorCase() const noexcept { return case_; }
    // The carried text: the message of invalidValue, the capability of capabilityNotRequested.
    const std::string& carriedText() const noexcept { return carried_; }
    std::string errorDescription() const { return what(); }

    friend bool operator==(const BasicLibraryRPCError& a, const BasicLibraryRPCError& b)
    {
        return a.case_ == b.case_ && a.carried_ == b.carried_;
    }

private:
    BasicLibraryRPCError(Case errorCase, std::string carried, const std::string& message);
    Case case_;
    std::string carried_;
};

struct BasicLibraryRPCValue {
    enum class Kind { number, string, boolean, array, null };
    using Elements = std::map<std::string, BasicLibraryRPCValue>;

    // Most entries one array may hold when turned back into a runtime value (one map at a time).
    static constexpr std::size_t maximumArrayEntries = 100000;
    // Largest encoded argument list, result or property value on the link.
    static constexpr std::size_t maximumPayloadBytes = 8 * 1024 * 1024;
    // Deepest array nesting that runtimeValue() turns back.
    static constexpr int maximumNestingDepth = 512;

    Kind kind = Kind::null;
    std::optional<double> number;
    std::optional<std::string> string;
    std::optional<bool> boolean;
    std::optional<Elements> elements;

    BasicLibraryRPCValue() = default;
    BasicLibraryRPCValue(Kind kind_, std::optional<double> number_ = std::nullopt,
                         std::optional<std::string> string_ = std::nullopt, std::optional<bool> boolean_ = std::nullopt,
                         std::optional<Elements> elements_ = std::nullopt);
    // The wire form of a runtime value; never fails, no entry limit.
    explicit BasicLibraryRPCValue(const BasicRuntimeValue& value);

    // The runtime value, or BasicLibraryRPCError when the payloads do not fit the kind.
    BasicRuntimeValue runtimeValue() const;

    static std::string_view rawValue(Kind kind) noexcept;
    // Exact (case-sensitive) raw texts only.
    static std::optional<Kind> kindFromRawValue(std::string_view text) noexcept;

    // JSON object form; throws BasicJSONCodingError (a non-finite number, a missing or unknown
    // kind, a payload of the wrong JSON type, nesting too deep).
    nlohmann::json toJSON() const;
    static BasicLibraryRPCValue fromJSON(const nlohmann::json& object);
    std::string encode() const; // compact
    static BasicLibraryRPCValue decode(std::string_view json);

    // An argument list: one JSON array of value objects, in argument order. encodeArguments
    // refuses a text of more than maximumPayloadBytes with payloadTooLarge.
    static std::string encodeArguments(const std::vector<BasicLibraryRPCValue>& arguments);
    static std::vector<BasicLibraryRPCValue> decodeArguments(std::string_view json);
    // Throws payloadTooLarge when an encoded text of this size may not be sent.
    static void requireWithinPayloadLimit(std::size_t encodedBytes);

    friend bool operator==(const BasicLibraryRPCValue&, const BasicLibraryRPCValue&) = default;
};
