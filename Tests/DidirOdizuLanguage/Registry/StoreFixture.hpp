/*
 * Gives each store test a fresh temporary folder and a StoreTest fixture. Its helpers write
 * package folders with a manifest.json, record installations, turn thrown store errors into their
 * case, and read files back. The PrintTo overloads make gtest print dependency issues and statuses
 * readably when a comparison fails.
 */
#pragma once
// A store in a temporary folder, with helpers that install package folders and write manifests.
#include "ModuleTestFolder.hpp"
#include "Registry/ORVRegistryClient/ORVRegistrySHA256.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageStore.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

// Prints the id and detail instead of raw bytes when issue comparisons fail.
inline void PrintTo(const ORVRegistryDependencyIssue& issue, std::ostream* out)
{
    *out << issue.id() << " (" << issue.detail << ")";
}

inline void PrintTo(const ORVRegistryDependencyStatus& status, std::ostream* out)
{
    *out << status.name << " " << status.requirement << " " << status.installedVersion.value_or("-") << " "
         << status.isSatisfied;
}

namespace RegistryTesting {

class StoreTest : public ::testing::Test {
protected:
    // All store files live under the "store" subfolder of the fixture's folder.
    std::filesystem::path storePath() const { return folder_ / "store"; }
    // Builds a new store object on each call, all over the same folder, so what the tests observe
    // is what the store keeps on disk.
    ORVRegistryInstalledPackageStore store() const { return ORVRegistryInstalledPackageStore(storePath()); }

    // A .swlib folder inside the store with a manifest declaring `dependencies` (name, requirement).
    std::filesystem::path package(const std::string& folderName, const std::string& name, const std::string& version,
                                  const std::vector<std::pair<std::string, std::string>>& dependencies = {}) const
    {
        // Every identity field except the version is derived from the name, so a manifest always
        // matches its own name.
        nlohmann::json manifest = {{"name", name},
                                   {"version", version},
                                   {"namespace", name},
                                   {"product", name},
                                   {"providerType", name + "Provider"}};
        manifest["dependencies"] = nlohmann::json::array();
        for (const auto& [dependency, requirement] : dependencies)
            manifest["dependencies"].push_back({{"name", dependency}, {"requirement", requirement}});
        // write returns the manifest's path; its parent is the package folder.
        return folder_.write("store/" + folderName + "/manifest.json", manifest.dump()).parent_path();
    }

    // Installs a package folder and records it.
    ORVRegistryInstalledPackageRecord install(const std::string& slug, const std::string& version,
                                              const std::vector<std::pair<std::string, std::string>>& dependencies = {})
    {
        // The folder is named slug-version.swlib, so versions of one slug sit side by side.
        const auto folderPath = package(slug + "-" + version + ".swlib", slug, version, dependencies);
        std::vector<std::string> names;
        for (const auto& dependency : dependencies) names.push_back(dependency.first);
        // 64 'a' characters serve as the recorded digest.
        store().recordInstallation(slug, version, std::string(64, 'a'), folderPath, names);
        // Reads the record back so the caller sees what the store kept, such as a preserved pin.
        // The match is exact on slug and version.
        for (const auto& record : store().records())
            if (record.slug == slug && record.version == version) return record;
        ADD_FAILURE() << "not recorded";
        return {};
    }

    // Returns the case of a thrown ORVRegistryStoreError, and other exceptions propagate. If
    // nothing is thrown, the test failure is recorded whatever case is returned.
    static ORVRegistryStoreError::Case storeFailure(const std::function<void()>& operation)
    {
        try {
            operation();
        } catch (const ORVRegistryStoreError& error) {
            return error.errorCase();
        }
        ADD_FAILURE() << "the operation did not fail with a store error";
        return ORVRegistryStoreError::Case::packageNotInstalled;
    }

    std::string read(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file in binary mode; a missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ModuleTestFolder folder_;
};

} // namespace RegistryTesting
