/*
 * Implements the provider-side value: factories that set one kind and its payload, the text and
 * number conversions, and equality. Texts are equal when their bytes match, or, when either is
 * non-ASCII, when they are canonically equivalent. Array equality applies the same rule to keys,
 * trying an exact lookup first and then a linear scan. Arrays are held as a shared const map, and
 * a value without one reads as a single static empty map.
 */
#include "Core/BasicRuntimeValue.hpp"

#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <cmath>

namespace {

// A function-local static, so the returned reference stays valid for the whole program.
const BasicRuntimeValue::Array& emptyArray()
{
    static const BasicRuntimeValue::Array empty;
    return empty;
}

bool textsEquivalent(const std::string& a, const std::string& b)
{
    if (a == b) return true;
    // Two ASCII texts with different bytes cannot be canonically equivalent, so the Unicode
    // comparison is skipped.
    if (BasicUnicode::isASCII(a) && BasicUnicode::isASCII(b)) return false;
    return BasicUnicode::canonicallyEqual(a, b);
}

// The element of `array` under a key canonically equivalent to `key`, or nullptr.
const BasicRuntimeValue* findEquivalent(const BasicRuntimeValue::Array& array, const std::string& key)
{
    // The exact lookup is logarithmic. Only when it misses does the scan test every key, returning
    // the first equivalent one in map order.
    auto exact = array.find(key);
    if (exact != array.end()) return &exact->second;
    for (const auto& [candidate, value] : array)
        if (textsEquivalent(candidate, key)) return &value;
    return nullptr;
}

} // namespace

BasicRuntimeValue BasicRuntimeValue::number(double value)
{
    BasicRuntimeValue v;
    v.kind_ = Kind::number;
    v.number_ = value;
    return v;
}

BasicRuntimeValue BasicRuntimeValue::string(std::string value)
{
    BasicRuntimeValue v;
    v.kind_ = Kind::string;
    v.text_ = std::move(value);
    return v;
}

BasicRuntimeValue BasicRuntimeValue::boolean(bool value)
{
    BasicRuntimeValue v;
    v.kind_ = Kind::boolean;
    v.boolean_ = value;
    return v;
}

BasicRuntimeValue BasicRuntimeValue::array(Array elements)
{
    BasicRuntimeValue v;
    v.kind_ = Kind::array;
    v.array_ = std::make_shared<const Array>(std::move(elements));
    return v;
}

BasicRuntimeValue::BasicRuntimeValue(const BasicRuntimeValue& other) = default;
BasicRuntimeValue& BasicRuntimeValue::operator=(const BasicRuntimeValue& other) = default;

BasicRuntimeValue::~BasicRuntimeValue() = default;

const BasicRuntimeValue::Array& BasicRuntimeValue::arrayPayload() const noexcept
{
    // Null values and values of other kinds hold no map, and they get the shared empty one.
    return array_ ? *array_ : emptyArray();
}

std::string BasicRuntimeValue::stringValue() const
{
    switch (kind_) {
    case Kind::number: return BasicNumberText::format(number_);
    case Kind::string: return text_;
    case Kind::boolean: return boolean_ ? "True" : "False";
    case Kind::array: return "[Array]";
    case Kind::null: break;
    }
    return {};
}

std::optional<double> BasicRuntimeValue::numberValue() const
{
    switch (kind_) {
    case Kind::number: return number_;
    case Kind::boolean: return boolean_ ? 1.0 : 0.0;
    // Whatever BasicNumberText::parse returns is passed on, so a text with no number form gives
    // nothing.
    case Kind::string: return BasicNumberText::parse(text_);
    case Kind::array:
    case Kind::null: break;
    }
    return std::nullopt;
}

bool operator==(const BasicRuntimeValue& a, const BasicRuntimeValue& b)
{
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    // IEEE equality: NaN never equals itself, and 0 equals −0.
    case BasicRuntimeValue::Kind::number: return a.number_ == b.number_;
    case BasicRuntimeValue::Kind::string: return textsEquivalent(a.text_, b.text_);
    case BasicRuntimeValue::Kind::boolean: return a.boolean_ == b.boolean_;
    case BasicRuntimeValue::Kind::null: return true;
    case BasicRuntimeValue::Kind::array: break;
    }
    const BasicRuntimeValue::Array& left = a.arrayPayload();
    const BasicRuntimeValue::Array& right = b.arrayPayload();
    // Each left element must then find an equal element under an equivalent key of the right
    // array.
    if (left.size() != right.size()) return false;
    for (const auto& [key, value] : left) {
        const BasicRuntimeValue* other = findEquivalent(right, key);
        if (!other || !(value == *other)) return false;
    }
    return true;
}
