// Restore points: cached archives of packages no longer installed, and their reinstallation from
// the verified local cache.
#include <gtest/gtest.h>

#include "Shelf/ORVRegistryShelfRestorePoints.hpp"
#include "ShelfRegistryFixture.hpp"

namespace fs = std::filesystem;
using namespace ShelfRegistryFixture;
using ORVRegistryShelfRestorePoints::restorableCachedArchives;

namespace {

// Each test starts with kit 1.0.0's archive in the cache under its own digest, with no record and
// no package folder in the store.
class RestorePointTests : public ShelfStepTest {
protected:
    void SetUp() override
    {
        ShelfStepTest::SetUp();
        if (IsSkipped()) return;
        archive_ = packageArchive("1.0.0");
        // The digest is computed from the same bytes, so this cache entry verifies.
        store_.cacheVerifiedArchive(archive_, "kit", "1.0.0", BasicSHA256::hexDigest(archive_));
    }

    // Throws if the cache is empty, which the SetUp above prevents.
    ORVRegistryCachedPackageArchive cached() { return store_.cachedArchives().at(0); }

    // Returns the thrown message, or an empty string when the restore succeeds.
    std::string failure()
    {
        try {
            ORVRegistryShelfRestorePoints::restoreCachedArchive(store_, cached());
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }

    std::string archive_;
};

} // namespace

TEST_F(RestorePointTests, RestoresACachedArchiveAndRecordsIt)
{
    // A cached archive with no matching record counts as a restore point.
    ASSERT_EQ(restorableCachedArchives(store_, store_.records(), store_.cachedArchives()).size(), 1u);
    EXPECT_EQ(ORVRegistryShelfRestorePoints::verifyingStatus(cached()), "Verifying local archive for kit 1.0.0…");

    const auto restored = ORVRegistryShelfRestorePoints::restoreCachedArchive(store_, cached());
    EXPECT_EQ(restored.packageFolder, storeFolder() / "kit-1.0.0.swlib");
    EXPECT_EQ(ORVRegistryShelfRestorePoints::restoredStatus(restored, cached()),
              "Restored Kit Library 1.0.0 from the verified local cache. Review its source before building.");
    ASSERT_EQ(store_.records().size(), 1u);
    EXPECT_EQ(store_.records()[0].sha256, BasicSHA256::hexDigest(archive_));
    // Once recorded with its folder present, the archive no longer counts as restorable.
    EXPECT_TRUE(restorableCachedArchives(store_, store_.records(), store_.cachedArchives()).empty());

    // The folder deleted outside the application: the record no longer hides the archive, and a
    // restore records the new folder.
    fs::remove_all(restored.packageFolder);
    // A record whose folder is missing no longer hides its archive.
    ASSERT_EQ(restorableCachedArchives(store_, store_.records(), store_.cachedArchives()).size(), 1u);
    // Something else now stands at the plain name: the restore takes the next free one.
    fs::create_directory(storeFolder() / "kit-1.0.0.swlib");
    const auto again = ORVRegistryShelfRestorePoints::restoreCachedArchive(store_, cached());
    // The free name adds "-2" between the version and the ".swlib" suffix.
    EXPECT_EQ(again.packageFolder, storeFolder() / "kit-1.0.0-2.swlib");
    ASSERT_EQ(store_.records().size(), 1u);
    // The restore replaces the stale record instead of adding a second one.
    EXPECT_EQ(store_.records()[0].packageRelativePath, "kit-1.0.0-2.swlib");
}

TEST_F(RestorePointTests, RecordsHideArchivesOfTheirIdentityIgnoringCase)
{
    const fs::path folder = storeFolder() / "kit-1.0.0.swlib";
    fs::create_directories(folder);
    ORVRegistryInstalledPackageRecord record;
    record.slug = "KIT";
    record.version = "1.0.0";
    record.packageRelativePath = "kit-1.0.0.swlib";
    // Slug "KIT" matches the cached "kit", and its folder exists, so the archive is hidden.
    EXPECT_TRUE(restorableCachedArchives(store_, {record}, store_.cachedArchives()).empty());
    record.version = "1.0.1";
    // A different version does not hide the 1.0.0 archive.
    EXPECT_EQ(restorableCachedArchives(store_, {record}, store_.cachedArchives()).size(), 1u);
    record.version = "1.0.0";
    record.packageRelativePath = "gone.swlib";
    // Same identity, but the record's folder does not exist, so it does not hide the archive.
    EXPECT_EQ(restorableCachedArchives(store_, {record}, store_.cachedArchives()).size(), 1u);
}

TEST_F(RestorePointTests, AnAlteredArchiveInstallsNothing)
{
    std::string altered = archive_;
    // Flipping one bit of the middle byte is enough to change the archive's digest.
    altered[altered.size() / 2] ^= 0x20;
    {
        // Overwrites the cached file in place, using archiveURL as a file path.
        std::ofstream out(cached().archiveURL, std::ios::binary | std::ios::trunc);
        out << altered;
    }
    EXPECT_EQ(failure(), "The cached or downloaded registry archive did not match its published SHA-256 checksum.");
    EXPECT_TRUE(store_.records().empty());
    // Only the Cache folder remains: no package folder and no record file were written.
    EXPECT_EQ(PackageArchiveFixture::names(storeFolder()), std::vector<std::string>{"Cache"});
}
