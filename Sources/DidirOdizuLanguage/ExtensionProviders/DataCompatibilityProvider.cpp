#include "ExtensionProviders/DataCompatibilityProvider.hpp"

#include "ExtensionProviders/NativeExtensionError.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "ExtensionProviders/ProviderArguments.hpp"

std::optional<BasicRuntimeValue> DataCompatibilityProvider::invoke(const std::string& member,
                                                                   const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string lower = lowercasedMember(member);
    if (lower == "init") return BasicRuntimeValue::string("");
    if (lower == "checkforupdates") return BasicRuntimeValue::boolean(false);
    if (lower == "sortarray") {
        if (arguments.size() < 2 || !arguments[0].isArray()) return BasicRuntimeValue::array({});
        const std::string mode = lowercasedMember(arguments[1].stringValue());
        return BasicRuntimeValue::array(
            sortedArray(arguments[0].arrayPayload(), mode == "integer" || mode == "decimal"));
    }
    if (lower == "throwexception") throw NativeExtensionError::operation(argString(arguments, 0, member));
    return std::nullopt;
}

std::optional<BasicRuntimeValue> DataCompatibilityProvider::value(const std::string& property)
{
    if (lowercasedMember(property) == "version") return BasicRuntimeValue::string("1.0.0-native");
    return std::nullopt;
}
