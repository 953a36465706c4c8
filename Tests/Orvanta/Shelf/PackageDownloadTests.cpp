// Downloading one published version from a registry on 127.0.0.1 into a store in a temporary
// folder: install, reuse, identity checks, cache and record.
#include <gtest/gtest.h>

#include "Shelf/ORVRegistryShelfDownload.hpp"
#include "ShelfRegistryFixture.hpp"

namespace fs = std::filesystem;
using namespace ShelfRegistryFixture;

namespace {

// Each test starts with a registry serving one package, "kit", whose only version 1.0.0 declares a
// dependency on "helper" that is never published; store_, client() and server_ are used here as
// the base fixture's members.
class PackageDownloadTests : public ShelfStepTest {
protected:
    void SetUp() override
    {
        ShelfStepTest::SetUp();
        // The base SetUp may skip the test, and then nothing is served because the body will not
        // run.
        if (IsSkipped()) return;
        serve(nlohmann::json::array({published(
            "kit", "Kit",
            {{"1.0.0", packageArchive("1.0.0", "Kit", R"([{"name": "helper", "requirement": "from:1.0.0"}])")}})}));
    }

    // Asks the registry again on each call, so each use is one more request to the server.
    ORVRegistryPackageSummary kit() const { return client().packageDetails("kit").package; }

    // Returns the thrown message, or an empty string when the install succeeds, so a test checks
    // either outcome with one comparison.
    std::string failure(const ORVRegistryPackageSummary& package, const std::string& version)
    {
        try {
            ORVRegistryShelfDownload::downloadAndInstall(client(), store_, package, version);
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }
};

} // namespace

TEST_F(PackageDownloadTests, InstallsCachesAndRecordsTheVersion)
{
    const auto installed = ORVRegistryShelfDownload::downloadAndInstall(client(), store_, kit(), "1.0.0");
    // The folder is named from the slug and version inside the store, not after the archive's own
    // "Kit.swlib" folder.
    EXPECT_EQ(installed.packageFolder, storeFolder() / "kit-1.0.0.swlib");
    EXPECT_EQ(ORVRegistryShelfDownload::installedStatus(installed),
              "Verified and cached Kit Library 1.0.0. Review its source before building.");
    EXPECT_EQ(ORVRegistryShelfDownload::downloadingStatus(kit(), "1.0.0"), "Downloading Kit Library 1.0.0…");

    const auto records = store_.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].slug, "kit");
    EXPECT_EQ(records[0].packageRelativePath, "kit-1.0.0.swlib");
    // Only the dependency's name is kept here; the install succeeds although "helper" is not
    // installed, so downloading alone does not resolve dependencies.
    EXPECT_EQ(records[0].dependencyNames, std::vector<std::string>{"helper"});
    ASSERT_EQ(store_.cachedArchives().size(), 1u);
    // The cached archive and the record carry the same digest of the downloaded bytes.
    EXPECT_EQ(store_.cachedArchives()[0].sha256, records[0].sha256);

    // The same version again: the recorded folder is reused, nothing new is unpacked.
    const auto again = ORVRegistryShelfDownload::downloadAndInstall(client(), store_, kit(), "1.0.0");
    EXPECT_EQ(again.packageFolder, installed.packageFolder);
    // Exactly three items in the store: no second folder such as a numbered copy was made for the
    // repeated version.
    EXPECT_EQ(PackageArchiveFixture::names(storeFolder()),
              (std::vector<std::string>{"Cache", "installed-packages.json", "kit-1.0.0.swlib"}));

    // Its folder gone: installed afresh under the plain name and recorded again.
    fs::remove_all(installed.packageFolder);
    // After the folder is deleted the same plain path comes back, and the record count stays one,
    // so the old record is replaced rather than joined by a second.
    EXPECT_EQ(ORVRegistryShelfDownload::downloadAndInstall(client(), store_, kit(), "1.0.0").packageFolder,
              installed.packageFolder);
    EXPECT_EQ(store_.records().size(), 1u);
}

TEST_F(PackageDownloadTests, RefusesAnotherChecksumForARecordedVersion)
{
    ORVRegistryShelfDownload::downloadAndInstall(client(), store_, kit(), "1.0.0");
    // The same version, rebuilt: other bytes with their own valid checksum.
    const ORVRegistryPackageSummary listed = kit();
    auto rebuilt = PackageArchiveFixture::package("Kit.swlib", "1.0.0");
    // One extra newline in the manifest changes the archive bytes and therefore its SHA-256.
    rebuilt[0].content += "\n";
    (*server_).inject({{"status", 200},
                       {"bodyBase64", BasicBase64::encode(PackageArchiveFixture::archiveBytes(rebuilt))},
                       {"checksum", true}});
    // Bytes that pass their own checksum but differ from the recorded version are refused with the
    // listing-mismatch text, and the store keeps exactly its earlier contents.
    EXPECT_EQ(failure(listed, "1.0.0"),
              "The downloaded package's namespace or version does not match the Registry listing.");
    EXPECT_EQ(PackageArchiveFixture::names(storeFolder()),
              (std::vector<std::string>{"Cache", "installed-packages.json", "kit-1.0.0.swlib"}));
}

TEST_F(PackageDownloadTests, ReportsListingMismatchesAndRegistryErrors)
{
    ORVRegistryPackageSummary renamed = kit();
    renamed.namespaceName = "Other";
    // Only the summary's namespace differs; the downloaded manifest still says "Kit", so the
    // comparison fails.
    EXPECT_EQ(failure(renamed, "1.0.0"),
              "The downloaded package's namespace or version does not match the Registry listing.");
    // The registry's 404 is passed through with its code name and message.
    EXPECT_EQ(failure(kit(), "9.9.9"), "Registry error (404, version_not_found): No such version.");
    // Neither failure leaves a record or a cached archive behind.
    EXPECT_TRUE(store_.records().empty());
    EXPECT_TRUE(store_.cachedArchives().empty());
}
