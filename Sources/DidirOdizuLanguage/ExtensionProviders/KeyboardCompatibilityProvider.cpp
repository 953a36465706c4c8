/*
 * Answers PowerKeyboard members from a static name table. Five members report whether a modifier
 * is held now, ScrollDown always reports false, and SendKeys types text into the focused window.
 * Every query fetches the installed keyboard service afresh, so installing or removing a service
 * between calls takes effect at once. A missing service reads as no key held.
 */
#include "ExtensionProviders/KeyboardCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderMembers.hpp"
#include "ExtensionProviders/BasicPlatformServices.hpp"
#include "ExtensionProviders/HardwareLibraryError.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicPlatformWording.hpp"

bool KeyboardCompatibilityProvider::modifier(const std::string& name)
{
    using Modifier = BasicKeyboardService::Modifier;
    const auto service = BasicPlatformServices::keyboardService();
    // No service means no modifier counts as held.
    if (!service) return false;
    // Names are compared exactly and case-sensitively. Any unmatched name, "numericPad" included,
    // falls through to the numeric keypad flag.
    const Modifier flag = name == "option" ? Modifier::option
        : name == "control"                ? Modifier::control
        : name == "shift"                  ? Modifier::shift
        : name == "capsLock"               ? Modifier::capsLock
                                           : Modifier::numericPad;
    return service->isActive(flag);
}

namespace {

using Provider = KeyboardCompatibilityProvider;

BasicRuntimeValue sendKeys(Provider&, const std::string&, const std::vector<BasicRuntimeValue>& arguments)
{
    const std::string text = optionalString(arguments, 0);
    // Empty or missing text succeeds before the service is consulted, so it needs neither a
    // service nor permission to post events.
    if (text.empty()) return BasicRuntimeValue::boolean(true);
    const auto service = BasicPlatformServices::keyboardService();
    // A missing service and a refused posting permission both raise the same permission error,
    // whose text is what the user sees.
    if (!service || !service->mayPostEvents())
        throw HardwareLibraryError::permission(std::string(BasicPlatformWording::keyboardPermissionMessage));
    // The answer is whatever typeText reports for the whole text.
    return BasicRuntimeValue::boolean(service->typeText(text));
}

const BasicProviderMembers<Provider>& members()
{
    // Built once on first use. ScrollDown answers false without asking the service.
    static const BasicProviderMembers<Provider> rows = {
        {"AltDown", [](auto&, auto&, auto&) { return BasicRuntimeValue::boolean(Provider::modifier("option")); }},
        {"CtrlDown", [](auto&, auto&, auto&) { return BasicRuntimeValue::boolean(Provider::modifier("control")); }},
        {"ShiftDown", [](auto&, auto&, auto&) { return BasicRuntimeValue::boolean(Provider::modifier("shift")); }},
        {"CapsDown", [](auto&, auto&, auto&) { return BasicRuntimeValue::boolean(Provider::modifier("capsLock")); }},
        {"NumDown", [](auto&, auto&, auto&) { return BasicRuntimeValue::boolean(Provider::modifier("numericPad")); }},
        {"ScrollDown", [](auto&, auto&, auto&) { return BasicRuntimeValue::boolean(false); }},
        {"SendKeys", sendKeys},
    };
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> KeyboardCompatibilityProvider::invoke(const std::string& member,
                                                                       const std::vector<BasicRuntimeValue>& arguments)
{
    // Members ignore the provider instance, since all state lives in the keyboard service.
    return basicAnswerMember(members(), *this, member, arguments);
}

std::vector<std::string> KeyboardCompatibilityProvider::memberNames() { return members().names(); }
