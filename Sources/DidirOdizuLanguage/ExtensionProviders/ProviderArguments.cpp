/*
 * Reads positional runtime arguments for the providers. The required readers throw through fail,
 * which picks the error type and member prefix from the ArgumentMessages form. The optional
 * readers fall back to nullptr or an empty string instead.
 */
#include "ExtensionProviders/ProviderArguments.hpp"

#include "Core/BasicExtensionError.hpp"
#include "ExtensionProviders/DateTimeProviderError.hpp"
#include "ExtensionProviders/NativeExtensionError.hpp"
#include "Foundation/BasicNumberText.hpp"

#include <cmath>

namespace {

[[noreturn]] void fail(ArgumentMessages form, const std::string& member, const char* what, std::size_t index)
{
    // Positions in messages are one-based: a missing index 1 for member "Read" in the Generic form
    // gives "Read is missing argument 2."
    const std::string position = std::to_string(index + 1) + ".";
    switch (form) {
    case ArgumentMessages::DateTime:
        throw DateTimeProviderError::invalidArgument("DateTime." + member + what + position);
    case ArgumentMessages::GameControls:
        throw BasicExtensionError::invalidManifest("GameControls." + member + what + position);
    case ArgumentMessages::Generic: break;
    }
    // Generic breaks out of the switch to reach this throw; the other forms throw inside it.
    throw NativeExtensionError::invalidArguments(member + what + position);
}

} // namespace

std::string argString(const std::vector<BasicRuntimeValue>& arguments, std::size_t index, const std::string& member,
                      ArgumentMessages form)
{
    if (index < arguments.size()) return arguments[index].stringValue();
    fail(form, member, " is missing argument ", index);
}

double argNumber(const std::vector<BasicRuntimeValue>& arguments, std::size_t index, const std::string& member,
                 ArgumentMessages form)
{
    // NaN and infinities are refused just like a non-number, so callers only ever receive finite
    // values.
    if (index < arguments.size())
        if (const auto number = arguments[index].numberValue(); number && std::isfinite(*number)) return *number;
    fail(form, member, " expects a numeric argument at position ", index);
}

long long argInteger(const std::vector<BasicRuntimeValue>& arguments, std::size_t index, const std::string& member,
                     ArgumentMessages form)
{
    return BasicNumberText::saturatingInt64(argNumber(arguments, index, member, form));
}

const BasicRuntimeValue::Array* optionalArray(const std::vector<BasicRuntimeValue>& arguments, std::size_t index)
{
    // The pointer refers into `arguments` and is valid only while that vector lives.
    return index < arguments.size() && arguments[index].isArray() ? &arguments[index].arrayPayload() : nullptr;
}

std::string optionalString(const std::vector<BasicRuntimeValue>& arguments, std::size_t index)
{
    return index < arguments.size() ? arguments[index].stringValue() : std::string();
}
