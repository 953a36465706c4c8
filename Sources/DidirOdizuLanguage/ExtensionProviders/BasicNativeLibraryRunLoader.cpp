/*
 * Decides which installed native libraries a run needs and loads only those. load first installs
 * the bundled System package when the program mentions System. It then keeps each enabled library
 * the program references, skipping built-in namespaces other than System. Finally it loads that
 * set and sorts the providers into System and the rest.
 */
#include "ExtensionProviders/BasicNativeLibraryRunLoader.hpp"

#include <set>

#include "ExtensionProviders/BasicNativeLibraryProviders.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"

namespace fs = std::filesystem;

std::optional<fs::path> BasicNativeLibraryRunLoader::systemResourcePackage()
{
    std::error_code error;
    // The executable's own path comes from the Linux /proc/self/exe link. Any failure here means
    // no package, not an exception.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    // Two parent_path steps climb from the executable's folder to its parent, so /opt/x/bin/run
    // looks under /opt/x/share.
    const fs::path package = executable.parent_path().parent_path() / "share/orvanta/NativeLibraries/SystemOSSDK.swlib";
    if (!fs::exists(package, error)) return std::nullopt;
    return package;
}

BasicNativeLibraryRunLoad BasicNativeLibraryRunLoader::load(std::string_view programText, const Options& options)
{
    BasicNativeLibraryRunLoad result;
    BasicSwiftLibraryInstalledStore store(options.storeDirectory);
    store.setLinkOptions(options.link);

    if (BasicSourceLibraryLoader::referencesNamespace(programText, {"System"})) {
        const auto resource = options.systemResourcePackage ? options.systemResourcePackage : systemResourcePackage();
        std::error_code error;
        if (resource && fs::exists(*resource, error)) {
            // An install failure becomes a line in the separate System-install warning list, and
            // the run continues.
            try {
                store.installBundledHostLinkedPackageIfNeeded(*resource);
            } catch (const std::exception& failure) {
                result.orvantaFailures.push_back(
                    std::string("First-party System OS SDK provider could not be installed: ") + failure.what());
            }
        }
    }

    std::set<std::string> referenced;
    for (const auto& record : store.installedLibraries()) {
        if (!record.isEnabled) continue;
        bool builtIn = false;
        for (const auto name : BasicNativeLibraryProviders::namespaces)
            builtIn = builtIn || BasicUnicode::equalsIgnoringCase(record.namespaceName, name);
        // System is the one built-in name a library may supply, because its providers are asked
        // after the built-in System members.
        if (builtIn && BasicUnicode::lowercased(record.namespaceName) != "system") continue;
        if (BasicSourceLibraryLoader::referencesNamespace(programText, {record.namespaceName}))
            referenced.insert(record.namespaceName);
    }
    if (referenced.empty()) return result; // nothing to load: no process starts

    auto loaded = store.loadEnabledProviders(referenced, options.capabilityHandler);
    // Sorted case-insensitively, so a provider reporting "system" lands with the System providers.
    for (auto& provider : loaded.providers)
        (BasicUnicode::equalsIgnoringCase(provider->namespaceName(), "System") ? result.systemProviders
                                                                               : result.otherProviders)
            .push_back(std::move(provider));
    result.failures = std::move(loaded.failures);
    return result;
}
