/*
 * Reads the arguments of library calls and words their failure messages, with two reader families
 * sharing the messages and the truth rules. Provider readers take BasicRuntimeValue arguments and
 * raise whatever exception a BasicArgumentForm builds, naming the member with the form's prefix.
 * The BasicRuntime and BasicBuiltinCall readers take interpreter BasicValue arguments and throw
 * the run's runtime error under the name the program used. Each reader first finds the argument
 * with present, so a short call is told apart from a value of the wrong kind.
 */
#include "Core/BasicArgumentReaders.hpp"

#include "Core/BasicBuiltinArguments.hpp"
#include "Core/BasicRuntime.hpp"
#include "Core/NativeExtensionError.hpp"
#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <cmath>

namespace BasicArgumentMessages {

std::string missingArgument(std::string_view name, std::size_t index)
{
    // The index is zero-based, so a call missing its first argument reports argument 1.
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

std::string expectsNumericArgumentAt(std::string_view name, std::size_t index)
{
    return std::string(name) + " expects a numeric argument at position " + std::to_string(index + 1) + ".";
}

} // namespace BasicArgumentMessages

namespace {

// The argument at `index`, or nullptr when the call has fewer.
template <class Value> const Value* present(std::span<const Value> arguments, std::size_t index)
{
    return index < arguments.size() ? &arguments[index] : nullptr;
}

[[noreturn]] void fail(const BasicArgumentForm& form, std::string_view member,
                       std::string (*message)(std::string_view, std::size_t), std::size_t index)
{
    // The prefix is joined to the member, so prefix "DateTime." and member "Add" name
    // "DateTime.Add"; the provider form's empty prefix leaves the member alone.
    std::string name(form.prefix);
    name += member;
    // The form's error function builds the exception and it is rethrown here, so each provider
    // chooses its own error type.
    std::rethrow_exception(form.error(message(name, index)));
}

} // namespace

bool basicTextIsTrue(std::string_view text)
{
    text = BasicUnicode::trimmed(text);
    // After trimming, a text longer than four characters cannot be any of the accepted words, so
    // it is rejected without lowercasing; " YES\n" trims to "YES" and is true.
    if (text.size() > 4) return false;
    const std::string lowered = BasicUnicode::lowercased(text);
    return lowered == "true" || lowered == "yes" || lowered == "1" || lowered == "on";
}

bool basicTruthValue(const BasicRuntimeValue& value)
{
    switch (value.kind()) {
    // Any non-zero number is true, including negative numbers and NaN, since NaN compares unequal
    // to zero.
    case BasicRuntimeValue::Kind::number: return value.numberPayload() != 0;
    case BasicRuntimeValue::Kind::boolean: return value.booleanPayload();
    case BasicRuntimeValue::Kind::string: return basicTextIsTrue(value.stringPayload());
    default: return false;
    }
}

// Builds the provider's invalid-arguments error as an exception_ptr so fail can rethrow it.
const BasicArgumentForm BasicArgumentForm::provider{"", [](const std::string& message) {
                                                        return std::make_exception_ptr(
                                                            NativeExtensionError::invalidArguments(message));
                                                    }};

std::string argString(const std::vector<BasicRuntimeValue>& arguments, std::size_t index, std::string_view member,
                      const BasicArgumentForm& form)
{
    // A present argument of any kind is accepted, since its text form is taken.
    if (const auto* value = present<BasicRuntimeValue>(arguments, index)) return value->stringValue();
    fail(form, member, BasicArgumentMessages::missingArgument, index);
}

double argNumber(const std::vector<BasicRuntimeValue>& arguments, std::size_t index, std::string_view member,
                 const BasicArgumentForm& form)
{
    if (const auto* value = present<BasicRuntimeValue>(arguments, index))
        if (const auto number = value->numberValue(); number && std::isfinite(*number)) return *number;
    fail(form, member, BasicArgumentMessages::expectsNumericArgumentAt, index);
}

long long argInteger(const std::vector<BasicRuntimeValue>& arguments, std::size_t index, std::string_view member,
                     const BasicArgumentForm& form)
{
    // Only finite numbers reach the conversion, because argNumber has already failed on the rest.
    return BasicNumberText::saturatingInt64(argNumber(arguments, index, member, form));
}

const BasicRuntimeValue::Array* optionalArray(const std::vector<BasicRuntimeValue>& arguments, std::size_t index)
{
    const auto* value = present<BasicRuntimeValue>(arguments, index);
    // The pointer refers into the caller's argument vector and is valid only while that vector is
    // unchanged.
    return value && value->isArray() ? &value->arrayPayload() : nullptr;
}

std::string optionalString(const std::vector<BasicRuntimeValue>& arguments, std::size_t index)
{
    const auto* value = present<BasicRuntimeValue>(arguments, index);
    // A missing argument gives an empty string, which callers cannot tell apart from an argument
    // whose text form is empty.
    return value ? value->stringValue() : std::string();
}

// The built-in readers: the run's runtime error, the name as the program wrote it.

std::string BasicRuntime::stringArgument(std::span<const BasicValue> arguments, std::size_t index,
                                         std::string_view name)
{
    if (const BasicValue* value = present(arguments, index)) return value->stringValue();
    // Unlike the provider readers, this throws the run's runtime error with the name as given,
    // with no prefix.
    throw runtimeError(BasicArgumentMessages::missingArgument(name, index));
}

double BasicRuntime::argumentNumber(std::span<const BasicValue> arguments, std::size_t index, std::string_view name)
{
    // requireNumber decides what counts as a number for a present argument and words its own
    // failure.
    if (const BasicValue* value = present(arguments, index)) return requireNumber(*value, name);
    throw runtimeError(BasicArgumentMessages::missingArgument(name, index));
}

std::vector<double> BasicRuntime::numericArguments(std::span<const BasicValue> arguments, std::size_t count,
                                                   std::string_view name)
{
    // Only the count is checked up front; extra arguments beyond count are ignored.
    if (arguments.size() < count) throw runtimeError(BasicArgumentMessages::expectsNumericArguments(name, count));
    std::vector<double> numbers;
    numbers.reserve(count);
    for (std::size_t index = 0; index < count; ++index) numbers.push_back(requireNumber(arguments[index], name));
    return numbers;
}

bool BasicRuntime::booleanValue(const BasicValue& value)
{
    if (value.isNumber()) return value.numberPayload() != 0;
    if (value.isBoolean()) return value.booleanPayload();
    // Texts use the same words as provider values; any value that is not a number, boolean or text
    // is false.
    return value.isText() && basicTextIsTrue(value.textPayload());
}

std::string BasicBuiltinCall::string(std::size_t index) const { return runtime.stringArgument(arguments, index, name); }

std::string BasicBuiltinCall::stringOrEmpty(std::size_t index) const
{
    const BasicValue* value = argument(index);
    return value ? value->stringValue() : std::string();
}

double BasicBuiltinCall::number(std::size_t index) const { return runtime.argumentNumber(arguments, index, name); }

std::vector<double> BasicBuiltinCall::numbers(std::size_t count) const
{
    return runtime.numericArguments(arguments, count, name);
}

bool BasicBuiltinCall::boolean(std::size_t index) const
{
    const BasicValue* value = argument(index);
    // A missing argument reads as false rather than failing.
    return value && BasicRuntime::booleanValue(*value);
}
