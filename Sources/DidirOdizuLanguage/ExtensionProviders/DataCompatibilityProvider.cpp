/*
 * Answers the DataExtension members and its single property from BasicProviderMembers rows keyed
 * by name, dispatched by basicAnswerMember and basicReadProperty. Init and CheckForUpdates give
 * fixed answers. ThrowException turns its text argument into a NativeExtensionError, and SortArray
 * hands its array to sortedArray.
 */
#include "ExtensionProviders/DataCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderMembers.hpp"
#include "Core/NativeExtensionError.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"

namespace {

using Provider = DataCompatibilityProvider;

// When argument 1 is not read as an array, or no mode argument is given, the result is an empty
// array rather than an error. The mode is compared lower-cased, so "Integer" and "DECIMAL" both
// pass true to sortedArray, and any other text passes false.
BasicRuntimeValue sortArray(Provider&, const std::string&, const std::vector<BasicRuntimeValue>& arguments)
{
    const auto* values = optionalArray(arguments, 0);
    if (!values || arguments.size() < 2) return BasicRuntimeValue::array({});
    const std::string mode = lowercasedMember(arguments[1].stringValue());
    return BasicRuntimeValue::array(sortedArray(*values, mode == "integer" || mode == "decimal"));
}

const BasicProviderMembers<Provider>& members()
{
    static const BasicProviderMembers<Provider> rows = {
        {"Init", [](auto&, auto&, auto&) { return BasicRuntimeValue::string(""); }},
        {"CheckForUpdates", [](auto&, auto&, auto&) { return BasicRuntimeValue::boolean(false); }},
        {"SortArray", sortArray},
        {"ThrowException",
         [](Provider&, const std::string& member, const std::vector<BasicRuntimeValue>& arguments)
             -> BasicRuntimeValue { throw NativeExtensionError::operation(argString(arguments, 0, member)); }},
    };
    return rows;
}

const BasicProviderProperties<Provider>& properties()
{
    static const BasicProviderProperties<Provider> rows = {
        {"Version", {[](Provider&) { return BasicRuntimeValue::string("1.0.0-native"); }, nullptr}},
    };
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> DataCompatibilityProvider::invoke(const std::string& member,
                                                                   const std::vector<BasicRuntimeValue>& arguments)
{
    return basicAnswerMember(members(), *this, member, arguments);
}

std::vector<std::string> DataCompatibilityProvider::memberNames() { return members().names(); }

std::optional<BasicRuntimeValue> DataCompatibilityProvider::value(const std::string& property)
{
    return basicReadProperty(properties(), *this, property);
}
