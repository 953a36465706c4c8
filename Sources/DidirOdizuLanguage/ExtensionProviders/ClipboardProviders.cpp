#include "ExtensionProviders/ClipboardProviders.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "ExtensionProviders/BasicPlatformServices.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"

namespace {

// The members both providers share; nothing for any other name.
std::optional<BasicRuntimeValue> clipboardMember(const std::string& lower,
                                                 const std::vector<BasicRuntimeValue>& arguments)
{
    const auto service = BasicPlatformServices::clipboardService();
    if (lower == "clear") {
        if (service) service->clear();
        return BasicRuntimeValue::boolean(true);
    }
    if (lower == "containstext") return BasicRuntimeValue::boolean(service && service->containsText());
    if (lower == "containsimage") return BasicRuntimeValue::boolean(service && service->containsImage());
    if (lower == "settext") {
        const std::string text = optionalString(arguments, 0);
        if (!service) return BasicRuntimeValue::boolean(false);
        service->clear();
        return BasicRuntimeValue::boolean(service->setText(text));
    }
    return std::nullopt;
}

} // namespace

std::optional<BasicRuntimeValue> ClipboardCompatibilityProvider::invoke(const std::string& member,
                                                                        const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string lower = lowercasedMember(member);
    if (lower == "containsaudio") return BasicRuntimeValue::boolean(false);
    return clipboardMember(lower, arguments);
}

std::optional<BasicRuntimeValue> GenericClipboardProvider::invoke(const std::string& member,
                                                                  const std::vector<BasicRuntimeValue>& arguments)
{
    return clipboardMember(lowercasedMember(member), arguments);
}
