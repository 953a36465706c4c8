/*
 * Builds the list of built-in namespace providers for a run, and separately reports the member
 * names each namespace answers. make first builds the platform, hardware and expanded utility
 * groups. It then nests some of their composites (System, Files, DateTime) inside its own and
 * appends the rest in the order of `namespaces`. memberNames builds no provider; it calls the
 * static name functions of the providers that make places under a namespace.
 */
#include "ExtensionProviders/BasicNativeLibraryProviders.hpp"

#include "Core/BasicCompositeLibraryRuntimeProvider.hpp"
#include "ExtensionProviders/ArrayCompatibilityProvider.hpp"
#include "ExtensionProviders/AudioCompatibilityProvider.hpp"
#include "ExtensionProviders/BasicExpandedUtilityProviders.hpp"
#include "ExtensionProviders/BasicHardwareLibraryProviders.hpp"
#include "ExtensionProviders/BasicPlatformLibraryProviders.hpp"
#include "ExtensionProviders/CSVFileCompatibilityProvider.hpp"
#include "ExtensionProviders/ClipboardProviders.hpp"
#include "ExtensionProviders/ColorCompatibilityProvider.hpp"
#include "ExtensionProviders/DataCompatibilityProvider.hpp"
#include "ExtensionProviders/DateTimeClockProvider.hpp"
#include "ExtensionProviders/DateTimeCompatibilityProvider.hpp"
#include "ExtensionProviders/FileOperationsCompatibilityProvider.hpp"
#include "ExtensionProviders/GameWindowProviders.hpp"
#include "ExtensionProviders/KeyboardCompatibilityProvider.hpp"
#include "ExtensionProviders/MathCompatibilityProvider.hpp"
#include "ExtensionProviders/MathSupplementProvider.hpp"
#include "ExtensionProviders/MouseInfoProvider.hpp"
#include "ExtensionProviders/NetworkProviders.hpp"
#include "ExtensionProviders/ProjectFileProvider.hpp"
#include "ExtensionProviders/SerialCompatibilityProvider.hpp"
#include "ExtensionProviders/SortCompatibilityProvider.hpp"
#include "ExtensionProviders/SystemActionsProvider.hpp"
#include "ExtensionProviders/SystemInfoProvider.hpp"
#include "ExtensionProviders/TextSupplementProvider.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "GameController/BasicGameControllerProvider.hpp"

namespace {

using ProviderList = std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>;

std::shared_ptr<BasicLibraryRuntimeProvider> composite(std::string name, ProviderList members)
{
    return std::make_shared<BasicCompositeLibraryRuntimeProvider>(std::move(name), std::move(members));
}

// The first provider of `list` whose namespace is exactly `name`, or nullptr.
std::shared_ptr<BasicLibraryRuntimeProvider> named(const ProviderList& list, const std::string& name)
{
    // Null entries are skipped. The match is case-sensitive, unlike the lookup in memberNames.
    for (const auto& provider : list)
        if (provider && provider->namespaceName() == name) return provider;
    return nullptr;
}

// `members` followed by `nested` when there is one.
ProviderList with(ProviderList members, std::shared_ptr<BasicLibraryRuntimeProvider> nested)
{
    // A null `nested`, as from a failed named lookup, leaves the list unchanged, so the missing
    // member simply drops out of the composite.
    if (nested) members.push_back(std::move(nested));
    return members;
}

} // namespace

std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> BasicNativeLibraryProviders::make(
    const std::filesystem::path& workingDirectory, std::function<void(const BasicGraphicsEvent&)> graphicsWindowHandler,
    std::shared_ptr<BasicGameControllerState> controllerState, const ProviderList& additionalSystemProviders,
    std::shared_ptr<const BasicExecutionCancellation> cancellation)
{
    // The GameController provider always receives a state object, one private to this run when the
    // caller gives none.
    if (!controllerState) controllerState = std::make_shared<BasicGameControllerState>();

    // This call must come before the move on the next line, which empties `cancellation`. Swapping
    // the two lines would hand the platform group a null flag.
    const ProviderList platform = BasicPlatformLibraryProviders::make(workingDirectory, cancellation);
    const ProviderList hardware = BasicHardwareLibraryProviders::make(std::move(cancellation));

    // System members in order: the info provider, then the platform group's System composite if
    // there is one, then the caller's extra providers last.
    ProviderList systemMembers = with({std::make_shared<SystemInfoProvider>()}, named(platform, "System"));
    systemMembers.insert(systemMembers.end(), additionalSystemProviders.begin(), additionalSystemProviders.end());

    const ProviderList expanded = BasicExpandedUtilityProviders::make(workingDirectory);

    ProviderList providers;
    // Arrays gets the working directory for the files its arrays are saved to and loaded from.
    providers.push_back(composite("Arrays", {std::make_shared<ArrayCompatibilityProvider>(workingDirectory)}));
    providers.push_back(composite("Colors", {std::make_shared<ColorCompatibilityProvider>()}));
    // The supplement provider is listed ahead of the compatibility provider under Math.
    providers.push_back(
        composite("Math", {std::make_shared<MathSupplementProvider>(), std::make_shared<MathCompatibilityProvider>()}));
    providers.push_back(composite("Text", {std::make_shared<TextSupplementProvider>()}));
    // The expanded group's whole Files composite, which holds the CSV provider, comes after the
    // file-operations and project-file providers.
    providers.push_back(composite("Files",
                                  with({std::make_shared<FileOperationsCompatibilityProvider>(workingDirectory),
                                        std::make_shared<ProjectFileProvider>(workingDirectory)},
                                       named(expanded, "Files"))));
    // DateTime likewise puts the clock provider ahead of the expanded group's DateTime composite.
    providers.push_back(
        composite("DateTime", with({std::make_shared<DateTimeClockProvider>()}, named(expanded, "DateTime"))));
    providers.push_back(composite("Data", {std::make_shared<DataCompatibilityProvider>()}));
    providers.push_back(composite("System", std::move(systemMembers)));
    providers.push_back(composite("Mouse", {std::make_shared<MouseInfoProvider>()}));
    // System was already nested above, so only the other platform composites are appended. Their
    // order carries straight into the result and must line up with the following entries of
    // `namespaces`.
    for (const auto& provider : platform)
        if (provider->namespaceName() != "System") providers.push_back(provider);
    providers.insert(providers.end(), hardware.begin(), hardware.end());
    // Whatever the game-window group returns is placed between the hardware composites and
    // GameController.
    for (auto& provider : BasicDataGameWindowProviders::make(std::move(graphicsWindowHandler)))
        providers.push_back(std::move(provider));
    providers.push_back(std::make_shared<BasicGameControllerProvider>(std::move(controllerState)));
    // Sort is appended last, and is left out rather than added as null if the expanded group has
    // none.
    if (auto sort = named(expanded, "Sort")) providers.push_back(std::move(sort));
    return providers;
}

std::vector<std::string> BasicNativeLibraryProviders::memberNames(std::string_view namespaceName)
{
    // The providers with member rows that make puts under each namespace.
    using Names = std::vector<std::string> (*)();
    // Keys are lower-case to match the lower-cased lookup key. Each entry must list the same
    // providers that make puts under that namespace, or the reported names and the callable
    // members drift apart. For example, "files" lists the CSV provider because make nests the
    // expanded Files composite there.
    static const std::pair<std::string_view, std::vector<Names>> answering[] = {
        {"arrays", {ArrayCompatibilityProvider::memberNames}},
        {"colors", {ColorCompatibilityProvider::memberNames}},
        {"math", {MathSupplementProvider::memberNames, MathCompatibilityProvider::memberNames}},
        {"text", {TextSupplementProvider::memberNames}},
        {"data", {DataCompatibilityProvider::memberNames}},
        {"files",
         {FileOperationsCompatibilityProvider::memberNames, ProjectFileProvider::memberNames,
          CSVFileCompatibilityProvider::memberNames}},
        {"datetime", {DateTimeClockProvider::memberNames, DateTimeCompatibilityProvider::memberNames}},
        {"system", {SystemInfoProvider::memberNames, SystemActionsProvider::memberNames}},
        {"mouse", {MouseInfoProvider::memberNames}},
        {"network", {BasicNetworkProvider::memberNames, NetworkCompatibilityProvider::memberNames}},
        {"clipboard", {ClipboardCompatibilityProvider::memberNames, GenericClipboardProvider::memberNames}},
        {"audio", {AudioCompatibilityProvider::memberNames}},
        {"keyboard", {KeyboardCompatibilityProvider::memberNames}},
        {"serial", {SerialCompatibilityProvider::memberNames}},
        {"gamewindow", {GameWindowPropertiesProvider::memberNames}},
        {"gamecontrols", {GameControlsProvider::memberNames}},
        {"gamecontroller", {BasicGameControllerProvider::memberNames}},
        {"sort", {SortCompatibilityProvider::memberNames}},
    };
    // A case-insensitive lookup: "MATH" and "math" both give the supplement provider's names
    // followed by the compatibility provider's.
    const std::string key = BasicUnicode::lowercased(namespaceName);
    std::vector<std::string> names;
    // The scan does not stop at the first match and removes no duplicates, so a name listed by two
    // providers of one namespace appears twice. An unknown namespace gives an empty vector.
    for (const auto& [name, providers] : answering) {
        if (name != key) continue;
        for (const Names provider : providers) {
            std::vector<std::string> more = provider();
            names.insert(names.end(), more.begin(), more.end());
        }
    }
    return names;
}
