#pragma once
// Registry catalogue entries whose versions carry real .swlib archives, for the shelf's test
// server (ShelfTestSupport.hpp), and the paths the server was asked for.
#include "PackageArchiveFixture.hpp"
#include "ShelfTestSupport.hpp"

#include "Foundation/BasicBase64.hpp"
#include "Foundation/BasicSHA256.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace ShelfRegistryFixture {

// The archive of a "<namespace>.swlib" package of `version` declaring `dependencies` (JSON array).
inline std::string packageArchive(const std::string& version, const std::string& namespaceName = "Kit",
                                  const std::string& dependencies = "[]")
{
    return PackageArchiveFixture::archiveBytes(
        PackageArchiveFixture::package(namespaceName + ".swlib", version, namespaceName, dependencies));
}

// A catalogue entry; the last of `versions` (version, archive) is the latest.
inline nlohmann::json published(const std::string& slug, const std::string& namespaceName,
                                const std::vector<std::pair<std::string, std::string>>& versions)
{
    nlohmann::json listed = nlohmann::json::array();
    for (const auto& [version, archive] : versions)
        listed.push_back({{"version", version},
                          {"sha256", BasicSHA256::hexDigest(archive)},
                          {"sizeBytes", archive.size()},
                          {"archiveBase64", BasicBase64::encode(archive)}});
    return {{"slug", slug},
            {"displayName", namespaceName + " Library"},
            {"namespace", namespaceName},
            {"latestVersion", versions.back().first},
            {"summary", "A test package."},
            {"versions", listed}};
}

inline std::vector<std::string> requestedPaths(const RegistryTesting::Server& server)
{
    std::vector<std::string> paths;
    for (const auto& request : server.requests()) paths.push_back(request["path"]);
    return paths;
}

// The shelf's test fixture for the blocking steps: a server, a store object of its folder, and
// the package parser's toolchain.
class ShelfStepTest : public ShelfTesting::ShelfTest {
protected:
    void SetUp() override
    {
        if (!PackageArchiveFixture::hasSwiftToolchain())
            GTEST_SKIP() << "No Swift toolchain on PATH: the package parser needs swiftc.";
    }

    ORVRegistryInstalledPackageStore store_ = store();
};

} // namespace ShelfRegistryFixture
