#pragma once
// A registry on 127.0.0.1 seeded with packages whose archives are built in the test, a store in a
// temporary folder, and a client of that registry.
#include "PackageArchiveFixture.hpp"
#include "Registry/RegistryTestServer.hpp"

#include "Foundation/BasicBase64.hpp"
#include "Foundation/BasicSHA256.hpp"
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageStore.hpp"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ShelfRegistryFixture {

struct Published {
    std::string version;
    std::string archive;
};

struct Package {
    std::string slug;
    std::string namespaceName;
    std::vector<Published> versions; // the last one is the latest
};

// The archive of a "<slug>.swlib" package, version `version`, with `dependencies` (JSON array).
inline std::string packageArchive(const std::string& version, const std::string& namespaceName = "Kit",
                                  const std::string& dependencies = "[]")
{
    return PackageArchiveFixture::archiveBytes(
        PackageArchiveFixture::package(namespaceName + ".swlib", version, namespaceName, dependencies));
}

inline nlohmann::json summary(const Package& package)
{
    return {{"slug", package.slug},
            {"displayName", package.namespaceName + " Library"},
            {"namespace", package.namespaceName},
            {"latestVersion", package.versions.back().version},
            {"summary", "Test package."}};
}

class Registry {
public:
    explicit Registry(const std::vector<Package>& packages)
    {
        nlohmann::json list = nlohmann::json::array();
        for (const Package& package : packages) {
            nlohmann::json entry = summary(package);
            entry["versions"] = nlohmann::json::array();
            for (const Published& published : package.versions)
                entry["versions"].push_back({{"version", published.version},
                                             {"sha256", BasicSHA256::hexDigest(published.archive)},
                                             {"sizeBytes", published.archive.size()},
                                             {"archiveBase64", BasicBase64::encode(published.archive)}});
            list.push_back(entry);
        }
        const std::filesystem::path fixture = std::filesystem::path(folder_.path().toStdString()) / "registry.json";
        std::ofstream(fixture) << nlohmann::json{{"packages", list}}.dump();
        server_ = std::make_unique<RegistryTesting::Server>(fixture);
        client_ = std::make_unique<ORVRegistryClient>(server_->origin(), server_->session());
    }

    const ORVRegistryClient& client() const { return *client_; }
    const RegistryTesting::Server& server() const { return *server_; }
    // The paths the shelf asked for, in order.
    std::vector<std::string> requestedPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : server_->requests()) paths.push_back(request["path"]);
        return paths;
    }

private:
    QTemporaryDir folder_;
    std::unique_ptr<RegistryTesting::Server> server_;
    std::unique_ptr<ORVRegistryClient> client_;
};

// A store in its own temporary folder.
class Store {
public:
    Store() : store_(std::filesystem::path(folder_.path().toStdString()) / "DownloadedPackages") { }
    ORVRegistryInstalledPackageStore& operator*() { return store_; }
    ORVRegistryInstalledPackageStore* operator->() { return &store_; }
    const std::filesystem::path& root() const { return store_.directoryURL(); }

private:
    QTemporaryDir folder_;
    ORVRegistryInstalledPackageStore store_;
};

} // namespace ShelfRegistryFixture
