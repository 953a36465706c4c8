#include "ExtensionProviders/AudioCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "ExtensionProviders/BasicPlatformServices.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"

std::optional<BasicRuntimeValue> AudioCompatibilityProvider::invoke(const std::string& member,
                                                                    const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string lower = lowercasedMember(member);
    if (lower == "playsound") {
        const std::string path = optionalString(arguments, 0);
        const auto service = BasicPlatformServices::soundService();
        return BasicRuntimeValue::boolean(service && service->playFile(projectURL(path, workingDirectory_)));
    }
    if (lower == "playasterisk" || lower == "playbeep" || lower == "playexclamation" || lower == "playhand" ||
        lower == "playquestion") {
        if (const auto service = BasicPlatformServices::soundService()) service->playAlert();
        return BasicRuntimeValue::boolean(true);
    }
    return std::nullopt;
}
