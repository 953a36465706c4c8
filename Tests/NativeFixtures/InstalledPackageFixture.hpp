#pragma once
// Writes an installed native package into a store folder as the installer leaves it: the
// manifest and the build metadata, host-linked (Brisola carries the provider) or naming a
// compiled library in its Artifacts folder.
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace InstalledPackageFixture {

inline nlohmann::json manifest(const std::string& name, const std::string& namespaceName,
                               nlohmann::json capabilities = nlohmann::json::array())
{
    return {{"formatVersion", 1},
            {"name", name},
            {"version", "1.0.0"},
            {"namespace", namespaceName},
            {"product", namespaceName},
            {"providerType", namespaceName},
            {"summary", ""},
            {"minimumOrvantaVersion", "0.8.0"},
            {"minimumSDKVersion", "1.0.0"},
            {"capabilities", std::move(capabilities)},
            {"dependencies", nlohmann::json::array()}};
}

// `store/<name>.swlib`; with `artifact` the metadata names that compiled library (the file itself
// is the caller's to write or leave missing). Returns the package folder.
inline std::filesystem::path write(const std::filesystem::path& store, const nlohmann::json& manifest,
                                   const std::optional<std::string>& artifact = std::nullopt)
{
    const std::filesystem::path package = store / (manifest["name"].get<std::string>() + ".swlib");
    std::filesystem::create_directories(package / "Artifacts");
    std::ofstream(package / "manifest.json") << manifest.dump();
    auto metadata = nlohmann::json::parse(
        BasicSwiftLibraryInstalledStore::hostLinkedBuildMetadata(BasicSwiftLibraryManifest::fromJSON(manifest)));
    if (artifact) metadata["artifact"] = *artifact;
    std::ofstream(package / "Artifacts/build-metadata.json") << metadata.dump();
    return package;
}

} // namespace InstalledPackageFixture
