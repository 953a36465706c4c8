// Writes the first-party System package (a host-linked package: manifest and completion index,
// no compiled library) from the member table of the System provider compiled into Brisola, so
// the package and the provider never disagree. Usage: SystemPackageWriter PACKAGE_FOLDER
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Capabilities/ORVOSCapabilityCatalogueTable.hpp"
#include "EditorServices/BasicLibraryManifest.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicOrvantaVersion.hpp"
#include "LinkedExtensions/System/SystemOSSDKProvider.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage; code 1, below, means a failure while building or writing.
    if (argc != 2) {
        std::fputs("usage: SystemPackageWriter PACKAGE_FOLDER\n", stderr);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path package = argv[1];
    try {
        BasicSwiftLibraryManifest manifest;
        manifest.name = "System OS SDK";
        manifest.version = std::string(SystemOSSDKProvider::providerVersion);
        manifest.namespaceName = "System";
        manifest.product = "SystemOSSDKProvider";
        manifest.providerType = "SystemOSSDKProvider";
        manifest.minimumOrvantaVersion = BasicOrvantaVersion::marketingVersion();
        manifest.minimumSDKVersion = "1.0.0";
        manifest.author = "Orvanta";
        manifest.summary = "Operating-system services for BASIC programs, answered through the capability broker.";
        // Capabilities are taken from the catalogue in first-appearance order, and the set drops
        // repeats. For example, "files.user-selected" fills five rows but is listed once.
        std::set<std::string_view> seen;
        for (const auto& entry : ORVOSCatalogueEntries)
            if (seen.insert(entry.capability).second) manifest.capabilities.emplace_back(entry.capability);
        // validate may throw; the catch below turns that into exit code 1 before anything is
        // written.
        manifest.validate();

        BasicLibraryManifest index;
        index.name = manifest.name;
        index.version = manifest.version;
        index.author = manifest.author;
        index.summary = manifest.summary;
        // Each member becomes a method entry whose insertion text is the name followed by "()".
        for (const auto name : SystemOSSDKProvider::memberNames())
            index.entries.emplace_back("System", std::string(name), std::string(name) + "()", "", "method",
                                       std::nullopt, BasicLibraryExecutionStatus::native);
        // The provider's two read-only properties; each must answer.
        SystemOSSDKProvider provider;
        // Each property is checked against a live provider, so a missing one stops the tool before
        // any file is written.
        for (const char* property : {"OSSDKVersion", "ProviderVersion"}) {
            if (!provider.value(property)) {
                std::fprintf(stderr, "SystemPackageWriter: the System provider has no property %s\n", property);
                return 1;
            }
            index.entries.emplace_back("System", property, property, "", "property", std::nullopt,
                                       BasicLibraryExecutionStatus::native);
        }

        // The Artifacts folder must exist before the index is written into it. The manifest is
        // written atomically.
        fs::create_directories(package / "Artifacts");
        BasicFileWriting::writeAtomically(package / "manifest.json", manifest.encode());
        index.write(package / "Artifacts" / "intellisense.sblibrary.json");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "SystemPackageWriter: %s\n", error.what());
        return 1;
    }
    return 0;
}
