/*
 * Holds the interpreter-side argument readers, with their own copy of the messages, for built-in
 * calls that read BasicValue arguments. Each reader checks the index against the argument count
 * itself and throws the run's runtime error naming the built-in. booleanValue holds the text truth
 * rule in place: the words true, yes, 1 and on in any case, after trimming.
 */
#include "Core/BasicBuiltinArguments.hpp"

#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicUnicode.hpp"

namespace BasicBuiltinArgumentMessages {

std::string missingArgument(std::string_view name, std::size_t index)
{
    // The index is zero-based, so index 0 reports argument 1.
    return std::string(name) + " is missing argument " + std::to_string(index + 1) + ".";
}

std::string expectsNumericArguments(std::string_view name, std::size_t count)
{
    return std::string(name) + " expects " + std::to_string(count) + " numeric arguments.";
}

std::string requiresNumber(std::string_view name, const BasicValue& value)
{
    return std::string(name) + " requires a number; received '" + value.stringValue() + "'.";
}

} // namespace BasicBuiltinArgumentMessages

std::string BasicRuntime::stringArgument(std::span<const BasicValue> arguments, std::size_t index,
                                         std::string_view name)
{
    // The bound is checked before indexing, so a short call fails with the missing-argument
    // message instead of reading past the span.
    if (index >= arguments.size()) throw runtimeError(BasicBuiltinArgumentMessages::missingArgument(name, index));
    return arguments[index].stringValue();
}

double BasicRuntime::argumentNumber(std::span<const BasicValue> arguments, std::size_t index, std::string_view name)
{
    if (index >= arguments.size()) throw runtimeError(BasicBuiltinArgumentMessages::missingArgument(name, index));
    return requireNumber(arguments[index], name);
}

std::vector<double> BasicRuntime::numericArguments(std::span<const BasicValue> arguments, std::size_t count,
                                                   std::string_view name)
{
    // Fewer than count arguments fail before any is converted; extra ones are ignored.
    if (arguments.size() < count)
        throw runtimeError(BasicBuiltinArgumentMessages::expectsNumericArguments(name, count));
    std::vector<double> numbers;
    numbers.reserve(count);
    for (std::size_t index = 0; index < count; ++index) numbers.push_back(requireNumber(arguments[index], name));
    return numbers;
}

bool BasicRuntime::booleanValue(const BasicValue& value)
{
    if (value.isNumber()) return value.numberPayload() != 0;
    if (value.isBoolean()) return value.booleanPayload();
    if (!value.isText()) return false;
    const std::string_view text = BasicUnicode::trimmed(value.textPayload());
    // After trimming, no text longer than four characters can match, so it is rejected without
    // lowercasing.
    if (text.size() > 4) return false;
    const std::string lowered = BasicUnicode::lowercased(text);
    return lowered == "true" || lowered == "yes" || lowered == "1" || lowered == "on";
}

std::string BasicBuiltinCall::string(std::size_t index) const { return runtime.stringArgument(arguments, index, name); }

std::string BasicBuiltinCall::stringOrEmpty(std::size_t index) const
{
    // A missing argument gives an empty string, never an error.
    return index < arguments.size() ? arguments[index].stringValue() : std::string();
}

double BasicBuiltinCall::number(std::size_t index) const { return runtime.argumentNumber(arguments, index, name); }

std::vector<double> BasicBuiltinCall::numbers(std::size_t count) const
{
    return runtime.numericArguments(arguments, count, name);
}

bool BasicBuiltinCall::boolean(std::size_t index) const
{
    // A missing argument is false; the short-circuit keeps the index in range.
    return index < arguments.size() && BasicRuntime::booleanValue(arguments[index]);
}
