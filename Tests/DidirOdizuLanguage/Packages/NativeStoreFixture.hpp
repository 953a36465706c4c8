/*
 * Test fixture that gives each test a fresh temporary directory and a path to a NativeLibraries
 * store inside it. addPackage creates that store folder on demand, writing each package as
 * <id>.swlib with a manifest and build metadata that the store generates for the host.
 * manifestJSON builds a complete manifest from a name and a namespace, and ids turns store records
 * into comparable strings. TearDown restores permissions and removes the whole directory.
 */
#pragma once
// A temporary native library store and helpers that write installed packages into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Packages/BasicSwiftLibraryBuildMetadata.hpp"
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"

class NativeStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in the writable buffer and creates the directory,
        // so every test gets its own root.
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-native-store-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        // Only the path is set here; the folder itself is created by the first addPackage.
        folder = root / "NativeLibraries";
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Owner permissions are restored first, so that a store made unreadable or unwritable by a
        // test can still be deleted. The error_code overloads keep both calls from throwing.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root, ignored);
    }

    // The namespace doubles as the product name and as the stem of providerType, and every
    // dependency gets the requirement "from:1.0.0".
    static nlohmann::json manifestJSON(const std::string& name, const std::string& namespaceName,
                                       const std::vector<std::string>& dependencies = {},
                                       const std::string& version = "1.0.0")
    {
        nlohmann::json deps = nlohmann::json::array();
        for (const auto& dependency : dependencies)
            deps.push_back({{"name", dependency}, {"requirement", "from:1.0.0"}});
        return {{"formatVersion", 1},
                {"name", name},
                {"version", version},
                {"namespace", namespaceName},
                {"product", namespaceName},
                {"providerType", namespaceName + "Provider"},
                {"summary", ""},
                {"minimumOrvantaVersion", "0.8.0"},
                {"minimumSDKVersion", "1.0.0"},
                {"capabilities", {"system.info"}},
                {"dependencies", deps}};
    }

    // Writes <id>.swlib with a manifest and host-linked build metadata.
    std::filesystem::path addPackage(const std::string& id, const nlohmann::json& manifest)
    {
        const auto package = folder / (id + ".swlib");
        std::filesystem::create_directories(package / "Artifacts");
        std::ofstream(package / "manifest.json") << manifest.dump(2);
        // The build metadata is generated from the decoded manifest, so it matches the package as
        // the store will read it.
        const auto decoded = BasicSwiftLibraryManifest::fromJSON(manifest);
        std::ofstream(package / "Artifacts/build-metadata.json")
            << BasicSwiftLibraryInstalledStore::hostLinkedBuildMetadata(decoded);
        return package;
    }

    // Appends "+" to enabled records, so an enabled "math" becomes "math+".
    static std::vector<std::string> ids(const std::vector<BasicSwiftLibraryInstalledRecord>& records)
    {
        std::vector<std::string> result;
        for (const auto& record : records) result.push_back(record.id + (record.isEnabled ? "+" : ""));
        return result;
    }

    std::filesystem::path root;
    std::filesystem::path folder;
};
