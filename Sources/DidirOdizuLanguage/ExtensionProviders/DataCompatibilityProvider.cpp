#include "ExtensionProviders/DataCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/NativeExtensionError.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"

std::optional<BasicRuntimeValue> DataCompatibilityProvider::invoke(const std::string& member,
                                                                   const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string lower = lowercasedMember(member);
    if (lower == "init") return BasicRuntimeValue::string("");
    if (lower == "checkforupdates") return BasicRuntimeValue::boolean(false);
    if (lower == "sortarray") {
        const auto* values = optionalArray(arguments, 0);
        if (!values || arguments.size() < 2) return BasicRuntimeValue::array({});
        const std::string mode = lowercasedMember(arguments[1].stringValue());
        return BasicRuntimeValue::array(sortedArray(*values, mode == "integer" || mode == "decimal"));
    }
    if (lower == "throwexception") throw NativeExtensionError::operation(argString(arguments, 0, member));
    return std::nullopt;
}

std::optional<BasicRuntimeValue> DataCompatibilityProvider::value(const std::string& property)
{
    if (lowercasedMember(property) == "version") return BasicRuntimeValue::string("1.0.0-native");
    return std::nullopt;
}
