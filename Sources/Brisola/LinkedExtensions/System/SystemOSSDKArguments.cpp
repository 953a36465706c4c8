/*
 * Every accessor goes through at(), which gives null past the end, so a short argument list reads
 * as missing instead of indexing out of range. text() and number() wrap the optional readers and
 * turn a missing reading into an invalidArgument error that names the member.
 */
#include "LinkedExtensions/System/SystemOSSDKArguments.hpp"

#include <cmath>

#include "Foundation/BasicUnicode.hpp"
#include "LinkedExtensions/System/SystemOSSDKProviderError.hpp"

const BasicRuntimeValue* SystemOSSDKArguments::at(std::size_t position) const
{
    return position < arguments_.size() ? &arguments_[position] : nullptr;
}

std::string SystemOSSDKArguments::text(std::size_t position) const
{
    if (auto value = optionalText(position)) return std::move(*value);
    // The message counts from 1: position 0 of member "Foo" gives "System.Foo expects text at
    // argument 1."
    throw SystemOSSDKProviderError::invalidArgument("System." + member_ + " expects text at argument " +
                                                    std::to_string(position + 1) + ".");
}

std::optional<std::string> SystemOSSDKArguments::optionalText(std::size_t position) const
{
    const auto* value = at(position);
    if (!value || !value->isString()) return std::nullopt;
    return value->stringPayload();
}

double SystemOSSDKArguments::number(std::size_t position) const
{
    if (const auto value = optionalNumber(position)) return *value;
    throw SystemOSSDKProviderError::invalidArgument("System." + member_ + " expects a finite number at argument " +
                                                    std::to_string(position + 1) + ".");
}

std::optional<double> SystemOSSDKArguments::optionalNumber(std::size_t position) const
{
    const auto* value = at(position);
    if (!value) return std::nullopt;
    const auto reading = value->numberValue();
    // NaN and infinities read as missing, so number() refuses them and optional callers fall back
    // to their default.
    if (!reading || !std::isfinite(*reading)) return std::nullopt;
    return reading;
}

std::optional<bool> SystemOSSDKArguments::optionalBool(std::size_t position) const
{
    const auto* value = at(position);
    if (!value) return std::nullopt;
    switch (value->kind()) {
    // Any nonzero number reads true, negatives and NaN included.
    case BasicRuntimeValue::Kind::number: return value->numberPayload() != 0;
    case BasicRuntimeValue::Kind::boolean: return value->booleanPayload();
    case BasicRuntimeValue::Kind::string: {
        const std::string lowered = BasicUnicode::lowercased(value->stringPayload());
        return lowered == "true" || lowered == "1" || lowered == "yes" || lowered == "on";
    }
    default: return std::nullopt;
    }
}
