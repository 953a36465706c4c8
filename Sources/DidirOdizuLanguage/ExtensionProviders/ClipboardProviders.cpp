/*
 * Answers the clipboard members for two providers by forwarding them to the installed clipboard
 * service. The service is looked up again on every call, so a service installed or removed later
 * is seen. The compatibility provider has the shared members plus ContainsAudio, which always
 * answers false. With no service, the queries and SetText answer false, while Clear still answers
 * true.
 */
#include "ExtensionProviders/ClipboardProviders.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderMembers.hpp"
#include "ExtensionProviders/BasicPlatformServices.hpp"

namespace {

using Provider = BasicLibraryRuntimeProvider;
using Arguments = std::vector<BasicRuntimeValue>;

BasicRuntimeValue clear(Provider&, const std::string&, const Arguments&)
{
    // Clear answers true whether or not a service is installed or did anything.
    if (const auto service = BasicPlatformServices::clipboardService()) service->clear();
    return BasicRuntimeValue::boolean(true);
}

BasicRuntimeValue containsText(Provider&, const std::string&, const Arguments&)
{
    const auto service = BasicPlatformServices::clipboardService();
    return BasicRuntimeValue::boolean(service && service->containsText());
}

BasicRuntimeValue containsImage(Provider&, const std::string&, const Arguments&)
{
    const auto service = BasicPlatformServices::clipboardService();
    return BasicRuntimeValue::boolean(service && service->containsImage());
}

BasicRuntimeValue setText(Provider&, const std::string&, const Arguments& arguments)
{
    const auto service = BasicPlatformServices::clipboardService();
    const std::string text = optionalString(arguments, 0);
    if (!service) return BasicRuntimeValue::boolean(false);
    // The clipboard is emptied before the text is set, so when setText fails the old contents may
    // already be gone.
    service->clear();
    return BasicRuntimeValue::boolean(service->setText(text));
}

// The members both providers share.
const BasicProviderMembers<Provider>& clipboardMembers()
{
    static const BasicProviderMembers<Provider> rows = {
        {"Clear", clear},
        {"ContainsText", containsText},
        {"ContainsImage", containsImage},
        {"SetText", setText},
    };
    return rows;
}

const BasicProviderMembers<Provider>& compatibilityMembers()
{
    static const BasicProviderMembers<Provider> rows = [] {
        // Copies the shared rows before adding ContainsAudio, so the generic provider's table
        // stays without it.
        BasicProviderMembers<Provider> all = clipboardMembers();
        all.add("ContainsAudio", [](auto&, auto&, auto&) { return BasicRuntimeValue::boolean(false); });
        return all;
    }();
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> ClipboardCompatibilityProvider::invoke(const std::string& member,
                                                                        const std::vector<BasicRuntimeValue>& arguments)
{
    return basicAnswerMember(compatibilityMembers(), static_cast<Provider&>(*this), member, arguments);
}

std::vector<std::string> ClipboardCompatibilityProvider::memberNames() { return compatibilityMembers().names(); }

std::optional<BasicRuntimeValue> GenericClipboardProvider::invoke(const std::string& member,
                                                                  const std::vector<BasicRuntimeValue>& arguments)
{
    return basicAnswerMember(clipboardMembers(), static_cast<Provider&>(*this), member, arguments);
}

std::vector<std::string> GenericClipboardProvider::memberNames() { return clipboardMembers().names(); }
