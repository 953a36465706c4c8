/*
 * Backs the PowerUtility members OpenWebsite and RunApp. Each reads a destination text from
 * argument 0 and hands it to the desktop opener. A static table maps each name to a free function
 * that receives the provider as const, and invoke dispatches through basicAnswerMember. Opener
 * exceptions become request errors that name the member.
 */
#include "ExtensionProviders/SystemActionsProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderMembers.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "ExtensionProviders/PlatformLibraryError.hpp"
#include "Foundation/BasicExternalOpener.hpp"

#include <algorithm>
#include <utility>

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

namespace {

using Arguments = std::vector<BasicRuntimeValue>;

// The destination the call names; an empty one fails.
std::string destination(const std::string& member, const Arguments& arguments)
{
    std::string text = optionalString(arguments, 0);
    // The error names the member the program called, as passed to invoke.
    if (text.empty()) throw PlatformLibraryError::request("System." + member + " needs a destination.");
    return text;
}

BasicRuntimeValue open(const std::string& member, const std::string& target)
{
    try {
        // True only for Outcome::started; any other outcome gives false rather than an error.
        return BasicRuntimeValue::boolean(BasicExternalOpener::open(target) == BasicExternalOpener::Outcome::started);
    } catch (const std::exception& error) {
        // Rewraps the opener's exception so the program sees which member failed and why.
        throw PlatformLibraryError::request("System." + member + " failed: " + error.what());
    }
}

BasicRuntimeValue openWebsite(const SystemActionsProvider&, const std::string& member, const Arguments& arguments)
{
    const std::string address = destination(member, arguments);
    if (!SystemActionsProvider::isWebURL(address))
        throw PlatformLibraryError::request("System.OpenWebsite accepts only http:// or https:// URLs.");
    return open(member, address);
}

BasicRuntimeValue runApp(const SystemActionsProvider& provider, const std::string& member, const Arguments& arguments)
{
    // Unlike OpenWebsite, there is no scheme check here: the destination is resolved against the
    // provider's working directory by projectURL and passed on as text.
    return open(member, projectURL(destination(member, arguments), provider.workingDirectory()).string());
}

const BasicProviderMembers<const SystemActionsProvider>& members()
{
    static const BasicProviderMembers<const SystemActionsProvider> rows = {
        {"OpenWebsite", openWebsite},
        {"RunApp", runApp},
    };
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> SystemActionsProvider::invoke(const std::string& member,
                                                               const std::vector<BasicRuntimeValue>& arguments)
{
    return basicAnswerMember(members(), std::as_const(*this), member, arguments);
}

std::vector<std::string> SystemActionsProvider::memberNames() { return members().names(); }
