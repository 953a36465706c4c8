/*
 * Tests the installed package store end to end in a temporary folder. It covers path component
 * checks, the archive cache with its .sha256 sidecars and spool files, and the
 * installed-packages.json index with pins and removals. It also covers keeping package folders
 * inside the store, recovery from a damaged index, and the default store location. Every store
 * object works from the files alone, which several tests edit directly to plant links or bad
 * records.
 */
#include "StoreFixture.hpp"

#include <thread>

using RegistryTesting::StoreTest;
using Case = ORVRegistryStoreError::Case;
namespace fs = std::filesystem;

namespace {
// Lower-case hex SHA-256 of the bytes.
std::string digestOf(const std::string& bytes) { return ORVRegistrySHA256::hexDigest(bytes); }
} // namespace

TEST_F(StoreTest, RefusesBadPathComponentsBeforeTouchingTheDisk)
{
    auto packages = store();
    // 128 characters is the longest accepted component.
    EXPECT_TRUE(ORVRegistryInstalledPackageStore::isValidPathComponent(std::string(128, 'a')));
    // Rejected: 129 characters, a leading "-", "." or "_", a slash, the empty string, a space,
    // "..", and non-ASCII text.
    for (const std::string& slug :
         {std::string(129, 'a'), std::string("-a"), std::string(".a"), std::string("a/b"), std::string(""),
          std::string("_a"), std::string("a b"), std::string(".."), std::string("caf\xC3\xA9")}) {
        // Caching, reading and recording all check the slug.
        EXPECT_EQ(storeFailure([&] { packages.cacheVerifiedArchive("PK", slug, "1.0.0", digestOf("PK")); }),
                  Case::invalidPathComponent)
            << slug;
        EXPECT_EQ(storeFailure([&] { packages.readVerifiedCachedArchive("math", slug); }), Case::invalidPathComponent);
        EXPECT_EQ(storeFailure([&] { packages.recordInstallation(slug, "1.0.0", "", storePath(), {}); }),
                  Case::invalidPathComponent);
    }
    // No store folder exists afterwards, so the checks run before anything is written.
    EXPECT_FALSE(fs::exists(storePath()));
}

TEST_F(StoreTest, CachesArchivesUpToTheLimitWithTheirDigest)
{
    auto packages = store();
    // An archive of exactly the maximum size is accepted, and one byte more is refused.
    const std::string limit(ORVRegistryInstalledPackageStore::maximumArchiveBytes, 'z');
    const auto location = packages.cacheVerifiedArchive(limit, "big", "1.0.0", digestOf(limit));
    // Archives live at Cache/<slug>/<version>.zip.
    EXPECT_EQ(location, storePath() / "Cache" / "big" / "1.0.0.zip");
    // The sidecar holds the lower-case digest followed by a newline.
    EXPECT_EQ(read(location.string() + ".sha256"), digestOf(limit) + "\n");
    // The read result pairs the archive bytes with their digest.
    EXPECT_EQ(packages.readVerifiedCachedArchive("big", "1.0.0").second, digestOf(limit));
    const std::string over = limit + "z";
    EXPECT_EQ(storeFailure([&] { packages.cacheVerifiedArchive(over, "big", "2.0.0", digestOf(over)); }),
              Case::archiveTooLarge);

    std::string upper = digestOf("PK");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The expected digest is matched ignoring case.
    EXPECT_NO_THROW(packages.cacheVerifiedArchive("PK", "small", "1.0.0", upper));
    // The expected digest is not trimmed, so a trailing newline is a mismatch.
    EXPECT_EQ(storeFailure([&] { packages.cacheVerifiedArchive("PK", "small", "1.0.1", digestOf("PK") + "\n"); }),
              Case::checksumMismatch);

    // A replaced archive gets its own sidecar; the slug folder is found ignoring case.
    packages.cacheVerifiedArchive("PK2", "SMALL", "1.0.0", digestOf("PK2"));
    // Caching under "SMALL" wrote into the existing small folder and replaced both the archive and
    // its sidecar.
    EXPECT_EQ(packages.readVerifiedCachedArchive("Small", "1.0.0").first, "PK2");
    EXPECT_FALSE(fs::exists(storePath() / "Cache" / "SMALL"));
    // After truncation the archive no longer matches its sidecar.
    fs::resize_file(storePath() / "Cache" / "small" / "1.0.0.zip", 2);
    EXPECT_EQ(storeFailure([&] { packages.readVerifiedCachedArchive("small", "1.0.0"); }), Case::checksumMismatch);
}

TEST_F(StoreTest, ListsOnlyVerifiableRestorePointsInOrder)
{
    auto packages = store();
    // Three versions of alpha that sort differently as text and as versions.
    for (const char* version : {"1.9.0-beta", "1.10.0", "1.9.0"})
        packages.cacheVerifiedArchive("PK", "alpha", version, digestOf("PK"));
    packages.cacheVerifiedArchive("PK", "Beta", "1.0.0", digestOf("PK"));
    const fs::path cache = storePath() / "Cache";
    std::string upper = digestOf("PK");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    folder_.write("store/Cache/alpha/2.0.0.zip", "PK");
    // A sidecar is accepted with an upper-case digest and trailing blank lines.
    folder_.write("store/Cache/alpha/2.0.0.zip.sha256", upper + "\n\n  \n"); // accepted
    folder_.write("store/Cache/alpha/3.0.0.zip", "PK"); // no sidecar
    folder_.write("store/Cache/alpha/.4.0.0.zip", "PK"); // hidden
    folder_.write("store/Cache/alpha/.4.0.0.zip.sha256", digestOf("PK"));
    fs::create_symlink(cache / "alpha" / "1.9.0.zip", cache / "alpha" / "5.0.0.zip"); // linked archive
    folder_.write("store/Cache/alpha/5.0.0.zip.sha256", digestOf("PK"));
    folder_.write("store/Cache/alpha/6.0.0.zip", "PK");
    fs::create_symlink(cache / "alpha" / "1.9.0.zip.sha256", cache / "alpha" / "6.0.0.zip.sha256"); // linked sidecar
    // A slug folder whose name is not a valid path component.
    folder_.write("store/Cache/_bad/1.0.0.zip", "PK");
    folder_.write("store/Cache/_bad/1.0.0.zip.sha256", digestOf("PK"));
    fs::create_symlink(cache / "alpha", cache / "gamma"); // linked slug folder

    std::vector<std::string> listed;
    for (const auto& archive : packages.cachedArchives()) listed.push_back(archive.id());
    // Sorted by slug, then newest version first: 2.0.0, 1.10.0, 1.9.0, 1.9.0-beta. Left out:
    // archives with no sidecar, hidden archives, linked archives or sidecars, a bad slug folder,
    // and a linked slug folder. Ids lower-case the slug, so Beta shows as beta.
    EXPECT_EQ(
        listed,
        (std::vector<std::string>{"alpha@2.0.0", "alpha@1.10.0", "alpha@1.9.0", "alpha@1.9.0-beta", "beta@1.0.0"}));
    // Reading refuses the same entries that listing left out.
    for (const char* version : {"3.0.0", "5.0.0", "6.0.0"})
        EXPECT_EQ(storeFailure([&] { packages.readVerifiedCachedArchive("alpha", version); }),
                  Case::cachedArchiveUnavailable)
            << version;
    EXPECT_EQ(storeFailure([&] { packages.readVerifiedCachedArchive("gamma", "1.9.0"); }),
              Case::cachedArchiveUnavailable);
    EXPECT_EQ(packages.readVerifiedCachedArchive("alpha", "2.0.0").second, digestOf("PK"));
}

TEST_F(StoreTest, CacheWritesRefusePlantedLinks)
{
    const fs::path outside = folder_ / "outside";
    fs::create_directories(outside);
    fs::create_directories(storePath() / "Cache");
    // A link planted where the slug folder would go.
    fs::create_symlink(outside, storePath() / "Cache" / "math");
    auto packages = store();
    EXPECT_ANY_THROW(packages.cacheVerifiedArchive("PK", "math", "1.0.0", digestOf("PK")));
    fs::remove(storePath() / "Cache" / "math");
    fs::remove(storePath() / "Cache");
    // Next, the Cache folder itself is a link.
    fs::create_symlink(outside, storePath() / "Cache");
    EXPECT_ANY_THROW(packages.cacheVerifiedArchive("PK", "math", "1.0.0", digestOf("PK")));
    // Neither attempt wrote through the link.
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(StoreTest, CachesASpooledDownloadByRenamingIt)
{
    auto packages = store();
    // Spool files are .part files inside the Cache folder.
    const fs::path spool = packages.spoolDirectory() / ".download-test.part";
    folder_.write("store/Cache/.download-test.part", "PK-spooled");
    // The verified spool file is moved into place as the cached archive.
    EXPECT_EQ(packages.cacheVerifiedArchiveFile(spool, "math", "1.0.0", digestOf("PK-spooled")),
              storePath() / "Cache" / "math" / "1.0.0.zip");
    EXPECT_FALSE(fs::exists(spool));
    EXPECT_EQ(packages.readVerifiedCachedArchive("math", "1.0.0").first, "PK-spooled");
    folder_.write("store/Cache/.download-test.part", "PK-other");
    folder_.write("store/Cache/.download-stale.part", "PK-killed");
    // Two hours old counts as stale; a file just written does not.
    fs::last_write_time(storePath() / "Cache" / ".download-stale.part",
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    // Asking for the spool folder is what clears stale spool files.
    packages.spoolDirectory();
    EXPECT_FALSE(fs::exists(storePath() / "Cache" / ".download-stale.part")) << "a stale spool file is dropped";
    EXPECT_TRUE(fs::exists(spool)) << "a fresh one is kept";
    // A spool file that fails the digest check is deleted, and the archive already cached stays.
    EXPECT_EQ(storeFailure([&] { packages.cacheVerifiedArchiveFile(spool, "math", "1.0.0", digestOf("PK-spooled")); }),
              Case::checksumMismatch);
    EXPECT_FALSE(fs::exists(spool));
    EXPECT_EQ(packages.readVerifiedCachedArchive("math", "1.0.0").first, "PK-spooled");
}

TEST_F(StoreTest, RecordsInstallationsPinsAndRemovals)
{
    // Slugs match ignoring case. MathHelpers below replaces this record and takes its spelling.
    install("mathhelpers", "1.0.0");
    store().pin("mathhelpers", "1.0.0");
    install("MathHelpers", "1.0.0", {{"Zeta", "from:1.0.0"}, {"Alpha", "exact:1.0.0"}});
    install("Beta", "1.0.0");
    install("alpha", "1.0.0");
    auto records = store().records();
    // Beta, MathHelpers and alpha. alpha is its own slug, apart from the dependency name Alpha.
    ASSERT_EQ(records.size(), 3u);
    // Ordered by byte, so upper-case letters sort before lower-case ones.
    EXPECT_EQ(records[0].slug, "Beta");
    EXPECT_EQ(records[1].slug, "MathHelpers");
    EXPECT_EQ(records[1].pinnedVersion, "1.0.0") << "a reinstall keeps the pin";
    // Dependency names are stored sorted.
    EXPECT_EQ(records[1].dependencyNames, (std::vector<std::string>{"Alpha", "Zeta"}));
    EXPECT_EQ(records[1].packageRelativePath, "MathHelpers-1.0.0.swlib");
    EXPECT_EQ(records[1].archiveRelativePath, "Cache/MathHelpers/1.0.0.zip");
    EXPECT_EQ(records[2].slug, "alpha");

    const auto index = nlohmann::json::parse(read(store().indexURL()));
    std::vector<std::string> keys;
    // Beta is unpinned, so its object has exactly these seven keys and no pin key.
    for (auto it = index[0].begin(); it != index[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"archiveRelativePath", "dependencyNames", "installedAt", "packageRelativePath",
                                        "sha256", "slug", "version"}));
    EXPECT_TRUE(index[0]["installedAt"].is_number());
    EXPECT_GT(index[0]["installedAt"].get<double>(), 8e8) << "seconds since 2001";

    install("MathHelpers", "2.0.0");
    // Records sort by slug, then version, so the new 2.0.0 record sits at index 2.
    EXPECT_FALSE(store().records()[2].isPinned()) << "a new version starts without a pin";
    // Pinning 2.0.0 moves the slug's pin off 1.0.0.
    store().pin("mathhelpers", "2.0.0");
    store().cacheVerifiedArchive("PK", "MathHelpers", "2.0.0", digestOf("PK"));
    // Removal matches the slug ignoring case and deletes the package folder.
    store().uninstall("MATHHELPERS", "2.0.0");
    records = store().records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FALSE(records[1].isPinned()) << "removing the pinned version clears the pin";
    EXPECT_FALSE(fs::exists(storePath() / "MathHelpers-2.0.0.swlib"));
    EXPECT_EQ(store().cachedArchives().size(), 1u) << "the archive stays a restore point";
    EXPECT_EQ(storeFailure([&] { store().uninstall("MathHelpers", "2.0.0"); }), Case::packageNotInstalled);
    // pin on an unknown slug throws with this message.
    try {
        store().pin("nothing", "1.0.0");
    } catch (const ORVRegistryStoreError& error) {
        EXPECT_STREQ(error.what(), "nothing 1.0.0 is not installed locally.");
    }
    // unpin takes only the slug.
    store().unpin("MathHelpers");
    EXPECT_FALSE(store().records()[1].isPinned());
}

TEST_F(StoreTest, ChangesFromTwoThreadsAreAllKept)
{
    // One thread installs while another pins and unpins: every installation must survive.
    install("base", "1.0.0");
    std::vector<std::filesystem::path> folders;
    for (int i = 0; i < 40; ++i)
        folders.push_back(package("p" + std::to_string(i) + ".swlib", "p" + std::to_string(i), "1.0.0"));
    // Each iteration makes its own store object, so the pin and unpin writes race the
    // installations on the same index file.
    std::thread installer([&] {
        for (int i = 0; i < 40; ++i)
            store().recordInstallation("p" + std::to_string(i), "1.0.0", std::string(64, 'a'), folders[i], {});
    });
    for (int i = 0; i < 40; ++i) {
        store().pin("base", "1.0.0");
        store().unpin("base");
    }
    installer.join();
    // base plus the 40 installed packages.
    EXPECT_EQ(store().records().size(), 41u);
}

TEST_F(StoreTest, KeepsPackagesInsideTheStore)
{
    const fs::path outside = folder_.write("outside/keep.txt", "keep").parent_path();
    fs::create_directories(storePath());
    // recordInstallation refuses a folder outside the store, one reached through "..", the store
    // folder itself, a missing folder, and a link out of the store.
    EXPECT_EQ(storeFailure([&] { store().recordInstallation("x", "1.0.0", "", outside, {}); }),
              Case::packageOutsideStore);
    EXPECT_EQ(storeFailure([&] { store().recordInstallation("x", "1.0.0", "", storePath() / ".." / "outside", {}); }),
              Case::packageOutsideStore);
    EXPECT_EQ(storeFailure([&] { store().recordInstallation("x", "1.0.0", "", storePath(), {}); }),
              Case::packageOutsideStore);
    EXPECT_EQ(storeFailure([&] { store().recordInstallation("x", "1.0.0", "", storePath() / "missing", {}); }),
              Case::packageOutsideStore);
    fs::create_symlink(outside, storePath() / "link.swlib");
    EXPECT_EQ(storeFailure([&] { store().recordInstallation("x", "1.0.0", "", storePath() / "link.swlib", {}); }),
              Case::packageOutsideStore);

    // Hostile index records: nothing outside the store is removed.
    const auto hostile = [](const std::string& slug, const std::string& relative) {
        return nlohmann::json{{"slug", slug},
                              {"version", "1.0.0"},
                              {"sha256", "a"},
                              {"packageRelativePath", relative},
                              {"archiveRelativePath", "Cache/x/1.0.0.zip"},
                              {"installedAt", 1.5},
                              {"dependencyNames", nlohmann::json::array()}};
    };
    // A real folder inside the store for the "abs" record to resolve to.
    fs::create_directories(storePath() / "etc");
    folder_.write(
        "store/installed-packages.json",
        nlohmann::json::array({hostile("up", "../outside"), hostile("empty", ""), hostile("link", "link.swlib"),
                               hostile("abs", "/etc"), hostile("dotdot", "a/../../outside")})
            .dump());
    // Removal refuses a path that climbs out, an empty path, and one that climbs out after a
    // detour.
    for (const char* slug : {"up", "empty", "dotdot"})
        EXPECT_EQ(storeFailure([&] { store().uninstall(slug, "1.0.0"); }), Case::packageOutsideStore) << slug;
    // The link record names store/link.swlib, which links to outside.
    store().uninstall("link", "1.0.0");
    EXPECT_TRUE(fs::exists(outside / "keep.txt")) << "a linked folder is removed as a link";
    EXPECT_FALSE(fs::exists(fs::symlink_status(storePath() / "link.swlib")));
    // Records sort by slug, so abs comes first, and its "/etc" is taken as relative to the store.
    EXPECT_EQ(store().packageURL(store().records()[0]), storePath() / "etc");
    store().uninstall("abs", "1.0.0");
    EXPECT_FALSE(fs::exists(storePath() / "etc")) << "an absolute relative path stays inside the store";
    // The system's /etc is left untouched.
    EXPECT_TRUE(fs::exists("/etc/passwd"));
}

TEST_F(StoreTest, ADamagedIndexReadsEmptyAndIsKeptAside)
{
    // Builds a one-record index text with the given keys patched in; a null in changes deletes
    // that key.
    const auto record = [](nlohmann::json changes) {
        nlohmann::json object = {{"slug", "a"},
                                 {"version", "1.0.0"},
                                 {"sha256", "s"},
                                 {"packageRelativePath", "a"},
                                 {"archiveRelativePath", "Cache/a/1.0.0.zip"},
                                 {"installedAt", 1.5},
                                 {"dependencyNames", nlohmann::json::array()},
                                 {"unknown", 1}};
        object.merge_patch(changes);
        return nlohmann::json::array({object}).dump();
    };
    folder_.write("store/installed-packages.json", record(nlohmann::json::object()));
    // An extra key does not invalidate a record.
    EXPECT_EQ(store().records().size(), 1u) << "unknown keys are ignored";
    // A missing sha256, a text installedAt, a number among dependencyNames, truncated JSON, an
    // array item that is not an object, and 4000 nested brackets each read as no records.
    for (const auto& text :
         {record({{"sha256", nullptr}}), record({{"installedAt", "2026-01-01"}}), record({{"dependencyNames", {1}}}),
          std::string("{"), std::string("[1]"), std::string(4000, '[')}) {
        folder_.write("store/installed-packages.json", text);
        EXPECT_TRUE(store().records().empty()) << text.substr(0, 80);
    }
    // A damaged index offers nothing to pin.
    EXPECT_EQ(storeFailure([&] { store().pin("a", "1.0.0"); }), Case::packageNotInstalled);
    // unpin of an unknown slug does not throw, and the index it writes is an empty array.
    store().unpin("a");
    EXPECT_EQ(read(store().indexURL()), "[]\n");
    int damaged = 0;
    // Exactly one damaged copy is kept aside, holding the last damaged text.
    for (const auto& entry : fs::directory_iterator(storePath()))
        if (entry.path().filename().string().rfind("installed-packages.json.damaged-", 0) == 0) {
            ++damaged;
            EXPECT_EQ(read(entry.path()), std::string(4000, '['));
        }
    EXPECT_EQ(damaged, 1);
}

TEST(RegistryStoreLocation, DefaultsToTheDataHome)
{
    // Saves XDG_DATA_HOME so it can be restored at the end, whether it was set or not.
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/data/home/", 1);
    // The trailing slash of the data home does not double up in the default store folder beneath
    // it.
    EXPECT_EQ(ORVRegistryInstalledPackageStore().directoryURL(), fs::path("/data/home/Orvanta/DownloadedPackages"));
    // A given folder is normalised lexically: "." and "y/.." drop out.
    EXPECT_EQ(ORVRegistryInstalledPackageStore(fs::path("/x/./y/../z/")).indexURL(),
              fs::path("/x/z/installed-packages.json"));
    if (saved)
        ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}
