#include "ExtensionProviders/SystemActionsProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "ExtensionProviders/PlatformLibraryError.hpp"
#include "Foundation/BasicExternalOpener.hpp"

#include <algorithm>

bool SystemActionsProvider::isWebURL(const std::string& text)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string scheme = lowercasedMember(text.substr(0, colon));
    if (scheme != "http" && scheme != "https") return false;
    // Blanks and control characters do not belong in a URL.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

std::optional<BasicRuntimeValue> SystemActionsProvider::invoke(const std::string& member,
                                                               const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string lower = lowercasedMember(member);
    if (lower != "openwebsite" && lower != "runapp") return std::nullopt;

    const std::string destination = optionalString(arguments, 0);
    if (destination.empty()) throw PlatformLibraryError::request("System." + member + " needs a destination.");

    std::string target;
    if (lower == "openwebsite") {
        if (!isWebURL(destination))
            throw PlatformLibraryError::request("System.OpenWebsite accepts only http:// or https:// URLs.");
        target = destination;
    } else {
        target = projectURL(destination, workingDirectory_).string();
    }
    try {
        return BasicRuntimeValue::boolean(BasicExternalOpener::open(target) == BasicExternalOpener::Outcome::started);
    } catch (const std::exception& error) {
        throw PlatformLibraryError::request("System." + member + " failed: " + error.what());
    }
}
