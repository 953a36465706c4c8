/*
 * Builds the ordered list of library namespaces given to the interpreter. Each entry except the
 * game-controller one is a named composite that wraps zero or more providers, and several
 * namespaces are registered with no members at all. The caller's extra System providers join
 * SystemInfoProvider inside the one "System" composite, and a missing controller state is replaced
 * so that the game-controller provider always receives one.
 */
#include "BasicExtensionProviders/BasicNativeLibraryProviders.hpp"

#include "BasicExtensionProviders/ArrayCompatibilityProvider.hpp"
#include "BasicExtensionProviders/ColorCompatibilityProvider.hpp"
#include "BasicExtensionProviders/DataCompatibilityProvider.hpp"
#include "BasicExtensionProviders/DateTimeClockProvider.hpp"
#include "BasicExtensionProviders/MathCompatibilityProvider.hpp"
#include "BasicExtensionProviders/MathSupplementProvider.hpp"
#include "BasicExtensionProviders/MouseInfoProvider.hpp"
#include "BasicExtensionProviders/SystemInfoProvider.hpp"
#include "BasicExtensionProviders/TextSupplementProvider.hpp"
#include "BasicExtensions/BasicCompositeLibraryRuntimeProvider.hpp"
#include "BasicGameController/BasicGameControllerProvider.hpp"

namespace {

using ProviderList = std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>;

std::shared_ptr<BasicLibraryRuntimeProvider> composite(std::string name, ProviderList members)
{
    return std::make_shared<BasicCompositeLibraryRuntimeProvider>(std::move(name), std::move(members));
}

} // namespace

std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> BasicNativeLibraryProviders::make(
    const std::filesystem::path& workingDirectory, std::function<void(const BasicGraphicsEvent&)> graphicsWindowHandler,
    std::shared_ptr<BasicGameControllerState> controllerState, const ProviderList& additionalSystemProviders)
{
    (void)graphicsWindowHandler; // for the game window providers
    // A null state is replaced with a fresh one, so the game-controller provider never receives
    // null.
    if (!controllerState)
        controllerState = std::make_shared<BasicGameControllerState>();

    ProviderList systemMembers = {std::make_shared<SystemInfoProvider>()};
    // The extra providers go after SystemInfoProvider, in the order the caller gave.
    systemMembers.insert(systemMembers.end(), additionalSystemProviders.begin(), additionalSystemProviders.end());

    ProviderList providers;
    providers.push_back(composite("Arrays", {std::make_shared<ArrayCompatibilityProvider>(workingDirectory)}));
    providers.push_back(composite("Colors", {std::make_shared<ColorCompatibilityProvider>()}));
    providers.push_back(
        composite("Math", {std::make_shared<MathSupplementProvider>(), std::make_shared<MathCompatibilityProvider>()}));
    providers.push_back(composite("Text", {std::make_shared<TextSupplementProvider>()}));
    providers.push_back(composite("Files", {}));
    providers.push_back(composite("DateTime", {std::make_shared<DateTimeClockProvider>()}));
    providers.push_back(composite("Data", {std::make_shared<DataCompatibilityProvider>()}));
    providers.push_back(composite("System", std::move(systemMembers)));
    providers.push_back(composite("Mouse", {std::make_shared<MouseInfoProvider>()}));
    // These namespaces exist but have no providers.
    for (const char* name : {"Network", "Audio", "Clipboard", "Keyboard", "Serial", "GameWindow", "GameControls"})
        providers.push_back(composite(name, {}));
    // This provider is added directly, not wrapped in a composite.
    providers.push_back(std::make_shared<BasicGameControllerProvider>(std::move(controllerState)));
    providers.push_back(composite("Sort", {}));
    return providers;
}
