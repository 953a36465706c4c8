// Checking for and installing package updates against a registry on 127.0.0.1: the check's
// requests and texts, the committed update, and the updates that are taken back.
#include <gtest/gtest.h>

#include "Shelf/ORVRegistryShelfDownload.hpp"
#include "Shelf/ORVRegistryShelfRestorePoints.hpp"
#include "Shelf/ORVRegistryShelfUpdates.hpp"
#include "ShelfRegistryFixture.hpp"

namespace fs = std::filesystem;
using namespace ShelfRegistryFixture;

namespace {

// Each test serves its own catalogue through start, installs versions through download, and then
// checks for or installs updates against the store; the store's records are read back through
// installedIDs.
class PackageUpdateTests : public ShelfStepTest {
protected:
    // One package of the served catalogue; each pair holds a version and the archive bytes served
    // for it.
    struct Listed {
        std::string slug;
        std::string namespaceName;
        std::vector<std::pair<std::string, std::string>> versions;
    };

    // Must run before download or any client request, since it is what puts the catalogue on the
    // server.
    void start(const std::vector<Listed>& packages)
    {
        nlohmann::json catalogue = nlohmann::json::array();
        for (const Listed& listed : packages)
            catalogue.push_back(published(listed.slug, listed.namespaceName, listed.versions));
        serve(catalogue);
    }

    void download(const std::string& slug, const std::string& version)
    {
        // Two requests: the package details, then the download of the chosen version.
        ORVRegistryShelfDownload::downloadAndInstall(client(), store_, client().packageDetails(slug).package, version);
    }

    // Returns the thrown message, or an empty string when the update is installed.
    std::string updateFailure(const ORVRegistryPackageUpdateCandidate& candidate)
    {
        try {
            ORVRegistryShelfUpdates::installUpdate(client(), store_, candidate);
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }

    // One text per record, its identity and its folder, in the order the store returns its
    // records.
    std::vector<std::string> installedIDs()
    {
        std::vector<std::string> ids;
        for (const auto& record : store_.records()) ids.push_back(record.id() + " " + record.packageRelativePath);
        return ids;
    }
};

// The candidate moving kit from 1.0.0 to 1.1.0, shared by the tests that serve both versions.
const ORVRegistryPackageUpdateCandidate kitUpdate{"kit", "1.0.0", "1.1.0", false};

} // namespace

TEST_F(PackageUpdateTests, ChecksEachSlugOnceAndGoesOnAfterAFailure)
{
    start(
        {{"kit", "Kit", {{"1.0.0", packageArchive("1.0.0")}, {"1.1.0", packageArchive("1.1.0")}}},
         {"alpha", "Alpha", {{"1.0.0", packageArchive("1.0.0", "Alpha")}, {"2.0.0", packageArchive("2.0.0", "Alpha")}}},
         {"same", "Same", {{"1.0.0", packageArchive("1.0.0", "Same")}}}});
    // With kit installed at both 1.0.0 and 1.1.0, the newer one already matches the latest listed,
    // so kit gives no candidate.
    download("kit", "1.0.0");
    download("kit", "1.1.0");
    download("alpha", "1.0.0");
    download("same", "1.0.0");
    // A downloaded package the registry no longer knows.
    const fs::path ghost = storeFolder() / "ghost-1.0.0.swlib";
    fs::create_directories(ghost);
    // A record whose slug the registry does not know, with a folder on disk and no dependencies,
    // so the check gets a 404 for it.
    store_.recordInstallation("ghost", "1.0.0", std::string(64, 'a'), ghost, {});
    (*server_).reset();

    // The server's log was reset just before, so only the check's own requests are listed below.
    const auto check = ORVRegistryShelfUpdates::checkForPackageUpdates(client(), store_, store_.records());
    // Each slug is asked once, in sorted order, though kit has two records, and the failure for
    // "ghost" does not stop the checks of "kit" and "same" after it.
    EXPECT_EQ(requestedPaths(*server_),
              (std::vector<std::string>{"/api/v1/packages/alpha", "/api/v1/packages/ghost", "/api/v1/packages/kit",
                                        "/api/v1/packages/same"}));
    ASSERT_EQ(check.candidates.size(), 1u);
    // "same" has only one version, so alpha 1.0.0 to 2.0.0 is the only candidate.
    EXPECT_EQ(check.candidates[0], (ORVRegistryPackageUpdateCandidate{"alpha", "1.0.0", "2.0.0", false}));
    // Failed checks are collected as "slug: message" after one prefix, while the successful ones
    // still yield candidates.
    EXPECT_EQ(ORVRegistryShelfUpdates::checkErrorMessage(check),
              "Some update checks failed: ghost: Registry error (404, package_not_found): No package is published "
              "under this name.");
    EXPECT_EQ(ORVRegistryShelfUpdates::checkStatusMessage(check),
              "Found 1 available package update(s). Review each update before installing.");
    // An empty check gives the all-current status and an empty error text.
    EXPECT_EQ(ORVRegistryShelfUpdates::checkStatusMessage({}), "All installed packages are current or pinned.");
    EXPECT_EQ(ORVRegistryShelfUpdates::checkErrorMessage({}), "");
}

TEST_F(PackageUpdateTests, InstallsTheNewVersionBesideTheOld)
{
    start({{"kit", "Kit", {{"1.0.0", packageArchive("1.0.0")}, {"1.1.0", packageArchive("1.1.0")}}}});
    download("kit", "1.0.0");
    ORVRegistryShelfUpdates::installUpdate(client(), store_, kitUpdate);
    // The old record and folder stay beside the new ones, and each version keeps its own cached
    // archive.
    EXPECT_EQ(installedIDs(), (std::vector<std::string>{"kit@1.0.0 kit-1.0.0.swlib", "kit@1.1.0 kit-1.1.0.swlib"}));
    EXPECT_EQ(store_.cachedArchives().size(), 2u);
    EXPECT_EQ(ORVRegistryShelfUpdates::updatedStatus(kitUpdate),
              "Updated kit to 1.1.0. Previous versions remain installed for rollback.");
    EXPECT_EQ(ORVRegistryShelfUpdates::preparingStatus(kitUpdate), "Preparing update for kit…");
    EXPECT_EQ(ORVRegistryShelfUpdates::reviewingStatus(kitUpdate),
              "Reviewing update for kit. Downloading remains a separate action.");
}

TEST_F(PackageUpdateTests, AVersionReleasedDuringReviewIsNotInstalled)
{
    start({{"kit", "Kit", {{"1.0.0", packageArchive("1.0.0")}, {"1.1.0", packageArchive("1.1.0")}}}});
    download("kit", "1.0.0");
    (*server_).reset();
    (*server_).inject(
        {{"status", 200},
         {"body",
          nlohmann::json{
              {"package",
               {{"slug", "kit"}, {"displayName", "Kit Library"}, {"namespace", "Kit"}, {"latestVersion", "1.2.0"}}},
              {"versions",
               {{{"version", "1.1.0"}, {"sha256", std::string(64, 'a')}, {"sizeBytes", 1}},
                {{"version", "1.2.0"}, {"sha256", std::string(64, 'b')}, {"sizeBytes", 1}}}}}
              .dump()}});
    // The details now name 1.2.0 as latest, so the reviewed move to 1.1.0 is refused; only the
    // details were requested and no archive was fetched.
    EXPECT_EQ(updateFailure(kitUpdate),
              "The Registry update changed while it was being reviewed. Check for updates "
              "again before installing.");
    // Nothing was downloaded and nothing changed on disk.
    EXPECT_EQ(requestedPaths(*server_), std::vector<std::string>{"/api/v1/packages/kit"});
    // The refusal leaves the store exactly as before.
    EXPECT_EQ(installedIDs(), std::vector<std::string>{"kit@1.0.0 kit-1.0.0.swlib"});
    // A version no longer listed at all.
    EXPECT_EQ(updateFailure({"kit", "1.0.0", "1.0.5", false}),
              "The Registry update changed while it was being reviewed. Check for updates again before installing.");
}

TEST_F(PackageUpdateTests, AnUnresolvedDependencyTreeTakesTheUpdateBack)
{
    // Version 1.1.0 requires "helper" at exactly 1.0.0, which nothing installs.
    start({{"kit",
            "Kit",
            {{"1.0.0", packageArchive("1.0.0")},
             {"1.1.0", packageArchive("1.1.0", "Kit", R"([{"name": "helper", "requirement": "exact:1.0.0"}])")}}}});
    download("kit", "1.0.0");
    // The install is checked against the whole installed dependency graph, and each issue is
    // appended as "kind: name (requirement) · message" after a blank line.
    EXPECT_EQ(updateFailure(kitUpdate),
              "The new version was not committed because its installed dependency graph is unresolved. The previous "
              "version remains installed.\n\nmissing: helper (exact:1.0.0) · No installed version of this dependency "
              "was found.");
    EXPECT_EQ(installedIDs(), std::vector<std::string>{"kit@1.0.0 kit-1.0.0.swlib"});
    // The unpacked 1.1.0 folder is removed again along with the refusal.
    EXPECT_FALSE(fs::exists(storeFolder() / "kit-1.1.0.swlib"));
    // The new version's verified archive stays behind as a restore point.
    const auto restorable =
        ORVRegistryShelfRestorePoints::restorableCachedArchives(store_, store_.records(), store_.cachedArchives());
    ASSERT_EQ(restorable.size(), 1u);
    EXPECT_EQ(restorable[0].id(), "kit@1.1.0");
}

TEST_F(PackageUpdateTests, AnIssueWithoutRequirementIsWrittenWithoutParentheses)
{
    // With an empty requirement the parenthesised part is left out of the line entirely.
    EXPECT_EQ(ORVRegistryShelfUpdates::issueLine(
                  {ORVRegistryDependencyIssue::Kind::cycle, "a", "", "Dependency cycle detected: a → b → a."}),
              "cycle: a · Dependency cycle detected: a → b → a.");
}

TEST_F(PackageUpdateTests, AFolderThatDoesNotParseIsRemovedAgain)
{
    // The archive's package lacks its Sources folder: the installer's parse refuses it before
    // anything is moved into place, and nothing is recorded.
    auto files = PackageArchiveFixture::package("Kit.swlib", "1.1.0");
    // Dropping the last entry removes the only file under Sources, so the archive holds no Sources
    // folder at all.
    files.pop_back();
    start(
        {{"kit", "Kit", {{"1.0.0", packageArchive("1.0.0")}, {"1.1.0", PackageArchiveFixture::archiveBytes(files)}}}});
    download("kit", "1.0.0");
    EXPECT_EQ(updateFailure(kitUpdate), "The .swlib package is missing its Sources directory.");
    // Only the earlier version's folder remains in the store.
    EXPECT_EQ(PackageArchiveFixture::names(storeFolder()),
              (std::vector<std::string>{"Cache", "installed-packages.json", "kit-1.0.0.swlib"}));
}

TEST_F(PackageUpdateTests, AnUnrelatedBrokenTreeBlocksEveryUpdate)
{
    // "app" needs helper from 2.0.0, which is missing; kit 1.1.0 itself has no dependencies.
    start({{"kit", "Kit", {{"1.0.0", packageArchive("1.0.0")}, {"1.1.0", packageArchive("1.1.0")}}},
           {"app",
            "App",
            {{"1.0.0", packageArchive("1.0.0", "App", R"([{"name": "helper", "requirement": "from:2.0.0"}])")}}}});
    download("kit", "1.0.0");
    download("app", "1.0.0");
    // The graph is checked for every installed package, so app's missing dependency blocks the kit
    // update as well.
    EXPECT_EQ(updateFailure(kitUpdate),
              "The new version was not committed because its installed dependency graph is unresolved. The previous "
              "version remains installed.\n\nmissing: helper (from:2.0.0) · No installed version of this dependency "
              "was found.");
    // Both earlier installs stay as they were.
    EXPECT_EQ(installedIDs(), (std::vector<std::string>{"app@1.0.0 app-1.0.0.swlib", "kit@1.0.0 kit-1.0.0.swlib"}));
}
