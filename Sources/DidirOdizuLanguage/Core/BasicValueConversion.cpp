// Conversions between the interpreter's values and the values of the provider interface.
#include "Core/BasicRuntimeValue.hpp"
#include "Core/BasicValue.hpp"

namespace {

// Scalars convert directly. Arrays recurse with the depth raised by one per level, so nesting
// deeper than maximumConversionDepth throws BasicValueNestingError instead of recursing without
// bound. Array keys are turned into text for the runtime array.
BasicRuntimeValue toRuntime(const BasicValue& value, int depth)
{
    switch (value.kind()) {
    case BasicValueKind::number: return BasicRuntimeValue::number(value.numberPayload());
    case BasicValueKind::string: return BasicRuntimeValue::string(std::string(value.textPayload()));
    case BasicValueKind::boolean: return BasicRuntimeValue::boolean(value.booleanPayload());
    case BasicValueKind::null: return BasicRuntimeValue::null();
    case BasicValueKind::array: break;
    }
    // Only arrays are depth-checked, so a scalar at any depth converts. An array whose depth has
    // reached the limit throws.
    if (depth >= BasicValue::maximumConversionDepth) throw BasicValueNestingError();
    BasicRuntimeValue::Array elements;
    value.arrayPayload().forEach([&](const BasicValueArrayKey& key, const BasicValue& element) {
        elements.emplace(key.toText(), toRuntime(element, depth + 1));
    });
    return BasicRuntimeValue::array(std::move(elements));
}

// Mirrors toRuntime. Each string key is handed back through set as a string_view, and
// BasicValueArray decides how the key is stored.
BasicValue fromRuntime(const BasicRuntimeValue& value, int depth)
{
    switch (value.kind()) {
    case BasicRuntimeValue::Kind::number: return BasicValue::number(value.numberPayload());
    case BasicRuntimeValue::Kind::string: return BasicValue::text(value.stringPayload());
    case BasicRuntimeValue::Kind::boolean: return BasicValue::boolean(value.booleanPayload());
    case BasicRuntimeValue::Kind::null: return BasicValue::null();
    case BasicRuntimeValue::Kind::array: break;
    }
    if (depth >= BasicValue::maximumConversionDepth) throw BasicValueNestingError();
    BasicValueArray elements;
    for (const auto& [key, element] : value.arrayPayload())
        elements.set(std::string_view(key), fromRuntime(element, depth + 1));
    return BasicValue::array(std::move(elements));
}

} // namespace

// Both constructors and toRuntimeValue start at depth 0, so every conversion is bounded by the
// same limit.
BasicValue::BasicValue(const BasicRuntimeValue& value) : BasicValue(fromRuntime(value, 0)) { }

BasicRuntimeValue BasicValue::toRuntimeValue() const { return toRuntime(*this, 0); }

BasicRuntimeValue::BasicRuntimeValue(const BasicValue& value) : BasicRuntimeValue(toRuntime(value, 0)) { }
