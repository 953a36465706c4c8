#pragma once
// The value that crosses the provider interface: number, text, boolean, array or null.
// A plain value with copy semantics; arrays are maps from text keys to values. An array is
// never changed once made, so copies share it: passing one around costs no deep copy.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class BasicValue;

class BasicRuntimeValue {
public:
    enum class Kind { number, string, boolean, array, null };
    using Array = std::map<std::string, BasicRuntimeValue>;

    BasicRuntimeValue() = default; // null
    static BasicRuntimeValue number(double value);
    static BasicRuntimeValue string(std::string value);
    static BasicRuntimeValue boolean(bool value);
    static BasicRuntimeValue array(Array elements);
    static BasicRuntimeValue null() { return BasicRuntimeValue(); }

    // From an interpreter value, case by case (arrays element by element, every key kept).
    // Throws BasicValueNestingError for arrays nested too deeply to convert.
    explicit BasicRuntimeValue(const BasicValue& value);

    BasicRuntimeValue(const BasicRuntimeValue& other);
    BasicRuntimeValue(BasicRuntimeValue&& other) noexcept = default;
    BasicRuntimeValue& operator=(const BasicRuntimeValue& other);
    BasicRuntimeValue& operator=(BasicRuntimeValue&& other) noexcept = default;
    ~BasicRuntimeValue();

    Kind kind() const noexcept { return kind_; }
    bool isNumber() const noexcept { return kind_ == Kind::number; }
    bool isString() const noexcept { return kind_ == Kind::string; }
    bool isBoolean() const noexcept { return kind_ == Kind::boolean; }
    bool isArray() const noexcept { return kind_ == Kind::array; }
    bool isNull() const noexcept { return kind_ == Kind::null; }

    // Payloads; the neutral value (0, "", false, empty map) for another kind.
    double numberPayload() const noexcept { return kind_ == Kind::number ? number_ : 0; }
    bool booleanPayload() const noexcept { return kind_ == Kind::boolean && boolean_; }
    const std::string& stringPayload() const noexcept { return text_; }
    const Array& arrayPayload() const noexcept;

    // Text form for providers: numbers as the language writes them, "True"/"False",
    // texts unchanged, arrays "[Array]", null "".
    std::string stringValue() const;
    // Number form for providers: numbers, booleans 1/0, numeric texts; else nothing.
    std::optional<double> numberValue() const;

    // Same case and equal payloads: IEEE equality of numbers, canonical equivalence of texts
    // and of keys, arrays recursively.
    friend bool operator==(const BasicRuntimeValue& a, const BasicRuntimeValue& b);
    friend bool operator!=(const BasicRuntimeValue& a, const BasicRuntimeValue& b) { return !(a == b); }

private:
    Kind kind_ = Kind::null;
    bool boolean_ = false;
    double number_ = 0;
    std::string text_;
    std::shared_ptr<const Array> array_;
};
