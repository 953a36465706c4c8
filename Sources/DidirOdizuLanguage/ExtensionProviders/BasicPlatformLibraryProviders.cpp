/*
 * Builds the platform namespaces for one run. Each is a composite provider, named after its
 * namespace, that holds one or two member providers. The network pair shares one settings value
 * that carries the working folder and the cancellation. The system and audio providers get only
 * the working folder, and the clipboard providers take no arguments.
 */
#include "ExtensionProviders/BasicPlatformLibraryProviders.hpp"

#include "Core/BasicCompositeLibraryRuntimeProvider.hpp"
#include "ExtensionProviders/AudioCompatibilityProvider.hpp"
#include "ExtensionProviders/ClipboardProviders.hpp"
#include "ExtensionProviders/NetworkProviders.hpp"
#include "ExtensionProviders/SystemActionsProvider.hpp"

std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>
BasicPlatformLibraryProviders::make(const std::filesystem::path& workingDirectory,
                                    std::shared_ptr<const BasicExecutionCancellation> cancellation)
{
    NetworkProviderSettings network;
    network.workingDirectory = workingDirectory;
    // The cancellation is moved into the settings, so the parameter is empty afterwards. Both
    // network providers are then built from this one settings value.
    network.cancellation = std::move(cancellation);
    using Members = std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>;
    return {
        std::make_shared<BasicCompositeLibraryRuntimeProvider>(
            "Network",
            Members{std::make_shared<BasicNetworkProvider>(network),
                    std::make_shared<NetworkCompatibilityProvider>(network)}),
        std::make_shared<BasicCompositeLibraryRuntimeProvider>(
            "System", Members{std::make_shared<SystemActionsProvider>(workingDirectory)}),
        std::make_shared<BasicCompositeLibraryRuntimeProvider>(
            "Audio", Members{std::make_shared<AudioCompatibilityProvider>(workingDirectory)}),
        std::make_shared<BasicCompositeLibraryRuntimeProvider>(
            "Clipboard",
            Members{std::make_shared<ClipboardCompatibilityProvider>(), std::make_shared<GenericClipboardProvider>()}),
    };
}
