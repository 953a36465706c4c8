/*
 * Implements the Array members as pure functions over a span of evaluated arguments whose first
 * argument must be an array. arrayArgument checks both the count and the kind, and each member
 * falls back to its neutral result when that check fails. Element searches compare text forms,
 * while index lookups go through the array's own key lookup.
 */
#include "Library/BasicArrayMembers.hpp"

#include <optional>

namespace BasicArrayMembers {

namespace {
// The array of the first argument when at least `count` arguments are given.
const BasicValueArray* arrayArgument(std::span<const BasicValue> arguments, std::size_t count)
{
    // Null when too few arguments are given or the first is not an array. For example,
    // ContainsValue with only one argument gets null here and answers false.
    if (arguments.size() < count || !arguments[0].isArray()) return nullptr;
    return &arguments[0].arrayPayload();
}
} // namespace

bool isArray(std::span<const BasicValue> arguments) { return arrayArgument(arguments, 1) != nullptr; }

bool containsValue(std::span<const BasicValue> arguments)
{
    const BasicValueArray* elements = arrayArgument(arguments, 2);
    if (!elements) return false;
    bool found = false;
    // forEach cannot stop early; skip the comparisons once found.
    elements->forEach([&](const BasicValueArrayKey&, const BasicValue& element) {
        // Matching compares text forms, so a number and a text with the same text form count as
        // equal.
        if (!found && BasicValue::textFormsEqual(element, arguments[1])) found = true;
    });
    return found;
}

bool containsIndex(std::span<const BasicValue> arguments)
{
    const BasicValueArray* elements = arrayArgument(arguments, 2);
    // Short-circuits on a missing array, so arguments[1] is only read when at least two arguments
    // exist.
    return elements && elements->contains(arguments[1]);
}

double itemCount(std::span<const BasicValue> arguments)
{
    const BasicValueArray* elements = arrayArgument(arguments, 1);
    return elements ? static_cast<double>(elements->size()) : 0.0;
}

BasicValue allIndices(std::span<const BasicValue> arguments)
{
    BasicValue result = BasicValue::emptyArray();
    const BasicValueArray* elements = arrayArgument(arguments, 1);
    if (!elements) return result;
    BasicValueArray& indices = result.mutableArray();
    elements->forEach([&](const BasicValueArrayKey& key, const BasicValue&) {
        // The key's value form is used as both the new key and its element.
        const BasicValue text = key.toValue();
        indices.set(text, text);
    });
    return result;
}

BasicValue value(std::span<const BasicValue> arguments)
{
    const BasicValueArray* elements = arrayArgument(arguments, 2);
    if (!elements) return BasicValue::null();
    const BasicValue* element = elements->find(arguments[1]);
    return element ? *element : BasicValue::null();
}

std::string indexOfValue(std::span<const BasicValue> arguments)
{
    const BasicValueArray* elements = arrayArgument(arguments, 2);
    if (!elements) return {};
    // The first match in ascending key order is the smallest matching key, so one pass
    // keeps the smallest instead of sorting every key.
    std::optional<std::string> smallest;
    elements->forEach([&](const BasicValueArrayKey& key, const BasicValue& element) {
        // Elements whose text differs are skipped before the key is turned into text.
        if (!BasicValue::textFormsEqual(element, arguments[1])) return;
        std::string text = key.toText();
        // std::string comparison is bytewise, so key "10" sorts before key "9" and wins when both
        // match.
        if (!smallest || text < *smallest) smallest = std::move(text);
    });
    // The empty text when nothing matches.
    return smallest.value_or(std::string());
}

} // namespace BasicArrayMembers
