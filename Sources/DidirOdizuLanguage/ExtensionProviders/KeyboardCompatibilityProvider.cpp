#include "ExtensionProviders/KeyboardCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "ExtensionProviders/BasicPlatformServices.hpp"
#include "ExtensionProviders/HardwareLibraryError.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicPlatformWording.hpp"

bool KeyboardCompatibilityProvider::modifier(const std::string& name)
{
    using Modifier = BasicKeyboardService::Modifier;
    const auto service = BasicPlatformServices::keyboardService();
    if (!service) return false;
    const Modifier flag = name == "option" ? Modifier::option
        : name == "control"                ? Modifier::control
        : name == "shift"                  ? Modifier::shift
        : name == "capsLock"               ? Modifier::capsLock
                                           : Modifier::numericPad;
    return service->isActive(flag);
}

std::optional<BasicRuntimeValue> KeyboardCompatibilityProvider::invoke(const std::string& member,
                                                                       const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string lower = lowercasedMember(member);
    if (lower == "altdown") return BasicRuntimeValue::boolean(modifier("option"));
    if (lower == "ctrldown") return BasicRuntimeValue::boolean(modifier("control"));
    if (lower == "shiftdown") return BasicRuntimeValue::boolean(modifier("shift"));
    if (lower == "capsdown") return BasicRuntimeValue::boolean(modifier("capsLock"));
    if (lower == "numdown") return BasicRuntimeValue::boolean(modifier("numericPad"));
    if (lower == "scrolldown") return BasicRuntimeValue::boolean(false);
    if (lower != "sendkeys") return std::nullopt;

    const std::string text = optionalString(arguments, 0);
    if (text.empty()) return BasicRuntimeValue::boolean(true);
    const auto service = BasicPlatformServices::keyboardService();
    if (!service || !service->mayPostEvents())
        throw HardwareLibraryError::permission(std::string(BasicPlatformWording::keyboardPermissionMessage));
    return BasicRuntimeValue::boolean(service->typeText(text));
}
