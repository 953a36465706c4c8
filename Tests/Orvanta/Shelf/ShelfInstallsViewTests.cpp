// The shelf's download, installed cards, restore points and updates in a real shelf sheet on the
// offscreen platform, against a registry on 127.0.0.1 and a store in a temporary folder.
#include <gtest/gtest.h>

#include "PackageArchiveFixture.hpp"
#include "Shelf/ORVRegistryShelfBrowser.hpp"
#include "Shelf/ORVRegistryShelfInstalledSection.hpp"
#include "Shelf/ORVRegistryShelfUpdateRow.hpp"
#include "ShelfRegistryFixture.hpp"

#include "Foundation/BasicSHA256.hpp"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace fs = std::filesystem;
using namespace ShelfTesting;

namespace {

// A published package whose versions carry real .swlib archives with these dependencies.
nlohmann::json published(const std::string& slug, const std::string& namespaceName,
                         const std::vector<std::pair<std::string, std::string>>& versionsAndDependencies)
{
    // Builds one archive per version from its namespace and its dependency JSON text, then passes
    // the version and archive pairs to the fixture's published listing.
    std::vector<std::pair<std::string, std::string>> archives;
    for (const auto& [version, dependencies] : versionsAndDependencies)
        archives.emplace_back(version, ShelfRegistryFixture::packageArchive(version, namespaceName, dependencies));
    return ShelfRegistryFixture::published(slug, namespaceName, archives);
}

// Every label text below `root` that is shown, in widget order.
std::vector<std::string> shownTexts(QWidget& root)
{
    // Keeps labels visible relative to root, so texts still count when the sheet itself is hidden,
    // and skips empty labels.
    std::vector<std::string> texts;
    for (QLabel* label : root.findChildren<QLabel*>())
        if (label->isVisibleTo(&root) && !label->text().isEmpty()) texts.push_back(label->text().toStdString());
    return texts;
}

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

QPushButton* button(QWidget& root, const QString& title)
{
    // Only buttons visible relative to root match, so a hidden button with the same title is
    // passed over.
    for (QPushButton* found : root.findChildren<QPushButton*>())
        if (found->text() == title && found->isVisibleTo(&root)) return found;
    return nullptr;
}

// Adds helpers that reach the installed section and run a download through the model, for tests
// that need real package parsing.
class ShelfInstallsViewTests : public ShelfTest {
protected:
    void SetUp() override
    {
        if (!PackageArchiveFixture::hasSwiftToolchain())
            GTEST_SKIP() << "No Swift toolchain on PATH: the package parser needs swiftc.";
    }

    ORVRegistryShelfInstalledSection& section(ORVRegistryShelfView& view)
    {
        // Dereferences the first installed section found under the view, so the view must contain
        // one.
        return *view.findChild<ORVRegistryShelfInstalledSection*>();
    }

    // Downloads a version through the shelf's model, as the detail's button does.
    void download(ORVRegistryShelfView& view, const std::string& slug, const std::string& version)
    {
        // Runs attemptDownload and then requires that the download left no error message.
        attemptDownload(view, slug, version);
        ASSERT_EQ(view.model().state().errorMessage, "");
    }

    void attemptDownload(ORVRegistryShelfView& view, const std::string& slug, const std::string& version)
    {
        auto& model = view.model();
        // Chooses every summary with this slug; if none matches, the details never load and the
        // wait fails.
        for (const auto& summary : model.state().packages)
            if (summary.slug == slug) model.choosePackage(summary);
        ASSERT_TRUE(eventually([&] { return model.state().packageDetails.has_value(); }));
        // An ASSERT failure inside this helper ends only the helper, so the calling test goes on.
        model.setSelectedVersion(version);
        model.downloadSelectedPackage();
        ASSERT_TRUE(eventually([&] { return !model.state().isDownloading; }));
    }
};

} // namespace

TEST_F(ShelfInstallsViewTests, ADownloadOpensThePackageOrAsksToReplaceUnsavedWork)
{
    serve(nlohmann::json::array({published("kit", "Kit", {{"1.0.0", "[]"}})}));
    auto view = openShelf(inputs());
    // With clean inputs, a verified download opens at once and hides the sheet, and the store
    // gains one record.
    download(*view, "kit", "1.0.0");
    EXPECT_EQ(opened_, std::vector<fs::path>{storeFolder() / "kit-1.0.0.swlib"});
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->model().state().statusMessage,
              "Verified and cached Kit Library 1.0.0. Review its source before building.");
    EXPECT_EQ(view->model().state().installedPackages.size(), 1u);

    // Unsaved work in the workshop: nothing is opened, the replace dialog waits.
    opened_.clear();
    ORVRegistryShelfInputs dirty = inputs();
    dirty.currentPackageIsDirty = true;
    // The second shelf reads the same store and downloads the same version with a dirty workshop,
    // so the path waits in pendingDownloadedPackageURL.
    auto second = openShelf(std::move(dirty));
    download(*second, "kit", "1.0.0");
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(second->model().state().pendingDownloadedPackageURL, storeFolder() / "kit-1.0.0.swlib");
    EXPECT_TRUE(eventually([] { return dialog(QStringLiteral("Replace your current library?")) != nullptr; }));
    press(dialog(QStringLiteral("Replace your current library?")), QStringLiteral("Keep Current Library"));
    EXPECT_EQ(second->model().state().statusMessage,
              "Downloaded package is saved in Application Support. Your current library remains open.");
    // Keeping the current library leaves the downloaded folder in the store.
    EXPECT_TRUE(fs::is_directory(storeFolder() / "kit-1.0.0.swlib"));
}

TEST_F(ShelfInstallsViewTests, AFailedDownloadShowsTheInstallersErrorInTheFooter)
{
    // The listing says namespace Kit, the archive's manifest says Other.
    nlohmann::json lying = published("kit", "Other", {{"1.0.0", "[]"}});
    // The listing's namespace and name are overwritten after the archive was built with namespace
    // Other, so the installer's identity check fails.
    lying["namespace"] = "Kit";
    lying["displayName"] = "Kit Library";
    serve(nlohmann::json::array({lying}));
    auto view = openShelf(inputs());
    attemptDownload(*view, "kit", "1.0.0");
    const std::string mismatch = "The downloaded package's namespace or version does not match the Registry listing.";
    EXPECT_EQ(view->model().state().errorMessage, mismatch);
    // The status stays at the download's start message while the error goes to errorMessage and
    // the footer; nothing is opened or recorded.
    EXPECT_EQ(view->model().state().statusMessage, "Downloading Kit Library 1.0.0…");
    EXPECT_EQ(labelText(*view, "footerMessage").toStdString(), mismatch);
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->model().state().installedPackages.empty());
}

TEST_F(ShelfInstallsViewTests, CardsShowPinsDependenciesAndTheirTree)
{
    serve(nlohmann::json::array(
        {published("kit", "Kit", {{"1.0.0", "[]"}}),
         published("app", "App", {{"2.0.0", R"([{"name": "helper", "requirement": "from:1.0.0"}])"}})}));
    auto view = openShelf(inputs());
    download(*view, "kit", "1.0.0");
    // Each clean download hides the sheet, so every step opens a fresh shelf, and the last one
    // reads both records from the store.
    view = openShelf(inputs());
    download(*view, "app", "2.0.0");
    view = openShelf(inputs());
    view->model().setInstalledMode(true);
    ORVRegistryShelfInstalledSection& installed = section(*view);
    // The section fills in asynchronously, so the test waits until helper shows as MISSING and a
    // resolved tree line with no transitive packages appears.
    ASSERT_TRUE(eventually([&] { return contains(shownTexts(installed), "MISSING"); }));
    ASSERT_TRUE(eventually(
        [&] { return contains(shownTexts(installed), "Dependency tree resolved · 0 transitive package(s)"); }));

    // ORV_SCREENSHOT_DIR is a string literal joined to the file name at compile time; the test
    // asserts nothing about the saved image.
    QDir().mkpath(ORV_SCREENSHOT_DIR);
    view->grab().save(ORV_SCREENSHOT_DIR "/shelf-installed-cards.png");

    const auto texts = shownTexts(installed);
    for (const char* expected :
         {"app", "v2.0.0 · SHA-256 verified", "helper · from:1.0.0", "MISSING", "MISSING · helper",
          "No installed version of this dependency was found.", "kit", "v1.0.0 · SHA-256 verified"})
        EXPECT_TRUE(contains(texts, expected)) << expected;
    // Nothing is pinned yet and nothing has been removed, so no Pinned label and no restore points
    // show.
    EXPECT_FALSE(contains(texts, "Pinned"));
    EXPECT_FALSE(contains(texts, "VERIFIED LOCAL RESTORE POINTS"));

    // Pinning kit shows the label and turns its button into Unpin; Unpin takes it back.
    const auto cards = installed.findChildren<QFrame*>(QStringLiteral("installedCard"));
    // The cards list app first, so index 1 is kit, which matches installedPackages[1].
    ASSERT_EQ(cards.size(), 2);
    ASSERT_EQ(cards[1]->accessibleName(), "kit");
    QPushButton* pin = button(*cards[1], QStringLiteral("Pin"));
    ASSERT_NE(pin, nullptr);
    pin->click();
    ASSERT_TRUE(eventually([&] { return contains(shownTexts(installed), "Pinned"); }));
    EXPECT_EQ(view->model().state().installedPackages[1].pinnedVersion, "1.0.0");
    auto* card = installed.findChildren<QFrame*>(QStringLiteral("installedCard")).at(1);
    ASSERT_NE(button(*card, QStringLiteral("Unpin")), nullptr);
    button(*card, QStringLiteral("Unpin"))->click();
    ASSERT_TRUE(eventually([&] { return !contains(shownTexts(installed), "Pinned"); }));
    EXPECT_FALSE(view->model().state().installedPackages[1].pinnedVersion.has_value());

    // A pin the store refuses (the record vanished underneath) shows the store's message.
    fs::remove(storeFolder() / "installed-packages.json");
    card = installed.findChildren<QFrame*>(QStringLiteral("installedCard")).at(1);
    button(*card, QStringLiteral("Pin"))->click();
    EXPECT_EQ(view->model().state().errorMessage, "kit 1.0.0 is not installed locally.");
    EXPECT_EQ(view->model().state().installedPackages.size(), 2u);

    // Open Source hands the folder over at once and closes the sheet.
    opened_.clear();
    card = installed.findChildren<QFrame*>(QStringLiteral("installedCard")).at(0);
    // With clean inputs, Open Source hands the folder over without a dialog.
    button(*card, QStringLiteral("Open Source"))->click();
    EXPECT_EQ(opened_, std::vector<fs::path>{storeFolder() / "app-2.0.0.swlib"});
    EXPECT_FALSE(view->isVisible());
}

TEST_F(ShelfInstallsViewTests, ARemovedPackageBecomesARestorePointAndComesBack)
{
    serve(nlohmann::json::array({published("kit", "Kit", {{"1.0.0", "[]"}})}));
    auto view = openShelf(inputs());
    download(*view, "kit", "1.0.0");
    opened_.clear();
    view = openShelf(inputs());
    view->model().setInstalledMode(true);
    ORVRegistryShelfInstalledSection& installed = section(*view);
    ASSERT_TRUE(
        eventually([&] { return installed.findChildren<QFrame*>(QStringLiteral("installedCard")).size() == 1; }));

    // The card's first tool button starts the removal confirmation.
    installed.findChildren<QFrame*>(QStringLiteral("installedCard"))[0]->findChild<QToolButton*>()->click();
    ASSERT_TRUE(eventually([] { return dialog(QStringLiteral("Remove downloaded package source?")) != nullptr; }));
    press(dialog(QStringLiteral("Remove downloaded package source?")), QStringLiteral("Remove Local Source"));
    // After removal the verified archive is still cached, so the version reappears under restore
    // points and no installed card is left.
    ASSERT_TRUE(eventually([&] { return contains(shownTexts(installed), "VERIFIED LOCAL RESTORE POINTS"); }));
    EXPECT_TRUE(contains(shownTexts(installed), "v1.0.0 · local SHA-256 verified"));
    EXPECT_TRUE(installed.findChildren<QFrame*>(QStringLiteral("installedCard")).isEmpty());

    QPushButton* restore = button(installed, QStringLiteral("Restore"));
    ASSERT_NE(restore, nullptr);
    restore->click();
    // Restore sets its status and button state at once, before the asynchronous verification
    // finishes.
    EXPECT_EQ(view->model().state().statusMessage, "Verifying local archive for kit 1.0.0…");
    EXPECT_EQ(restore->text(), "Restoring…");
    EXPECT_FALSE(restore->isEnabled());
    ASSERT_TRUE(eventually([&] { return !view->model().state().isDownloading; }));
    EXPECT_EQ(view->model().state().statusMessage,
              "Restored Kit Library 1.0.0 from the verified local cache. Review its source before building.");
    ASSERT_TRUE(eventually([&] { return !contains(shownTexts(installed), "VERIFIED LOCAL RESTORE POINTS"); }));
    EXPECT_EQ(installed.findChildren<QFrame*>(QStringLiteral("installedCard")).size(), 1);
    // Unlike a download, a restore neither opens the package nor hides the sheet.
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(view->isVisible());
}

TEST_F(ShelfInstallsViewTests, AnUpdateIsCheckedReviewedAndInstalled)
{
    serve(nlohmann::json::array({published("kit", "Kit", {{"1.0.0", "[]"}, {"1.1.0", "[]"}})}));
    auto view = openShelf(inputs());
    download(*view, "kit", "1.0.0");
    // A restore point of another package, which cannot be restored while the update runs.
    const std::string spare =
        PackageArchiveFixture::archiveBytes(PackageArchiveFixture::package("Spare.swlib", "1.0.0"));
    // Caching an archive for spare, which has no installed record, gives the installed section a
    // restore point.
    store().cacheVerifiedArchive(spare, "spare", "1.0.0", BasicSHA256::hexDigest(spare));
    view = openShelf(inputs());
    auto& model = view->model();
    model.setInstalledMode(true);
    // kit 1.0.0 is installed and 1.1.0 is listed, which gives one update candidate.
    model.checkForUpdates();
    ASSERT_TRUE(eventually([&] { return !model.state().isCheckingUpdates; }));
    EXPECT_EQ(model.state().statusMessage,
              "Found 1 available package update(s). Review each update before installing.");
    ASSERT_TRUE(eventually([&] { return view->findChild<ORVRegistryShelfUpdateRow*>() != nullptr; }));
    auto* row = view->findChild<ORVRegistryShelfUpdateRow*>();
    EXPECT_TRUE(contains(shownTexts(*row), "1.0.0 → 1.1.0"));
    QDir().mkpath(ORV_SCREENSHOT_DIR);
    view->grab().save(ORV_SCREENSHOT_DIR "/shelf-available-update.png");

    // Review leaves installed mode and selects the candidate's package and version in the browser
    // without downloading.
    button(*row, QStringLiteral("Review"))->click();
    ASSERT_TRUE(eventually([&] { return !model.state().installedMode; }));
    EXPECT_EQ(model.state().selectedVersion, "1.1.0");
    EXPECT_EQ(model.state().selectedPackage->slug, "kit");
    EXPECT_EQ(model.state().statusMessage, "Reviewing update for kit. Downloading remains a separate action.");

    // Back in installed mode the row offers Update; while the update runs, every Restore button
    // reads Restoring… and is disabled.
    model.setInstalledMode(true);
    QPushButton* update = button(*row, QStringLiteral("Update"));
    ASSERT_NE(update, nullptr);
    update->click();
    EXPECT_EQ(update->text(), "Updating…");
    EXPECT_FALSE(update->isEnabled());
    QPushButton* restore = button(section(*view), QStringLiteral("Restoring…"));
    ASSERT_NE(restore, nullptr);
    EXPECT_FALSE(restore->isEnabled());
    // Clearing isDownloading by hand brings back the Restore label, but the button stays disabled
    // because updatingPackageSlug is still set; the flag is then set again so the wait below ends
    // on the update's own completion.
    model.update([](ORVRegistryShelfState& state) { state.isDownloading = false; });
    EXPECT_EQ(restore->text(), "Restore");
    EXPECT_FALSE(restore->isEnabled()) << "still disabled while the update's slug is set";
    model.update([](ORVRegistryShelfState& state) { state.isDownloading = true; });
    ASSERT_TRUE(eventually([&] { return !model.state().isDownloading; }));
    EXPECT_EQ(model.state().errorMessage, "");
    EXPECT_EQ(model.state().statusMessage, "Updated kit to 1.1.0. Previous versions remain installed for rollback.");
    EXPECT_TRUE(model.state().updateCandidates.empty());
    // Both 1.0.0 and 1.1.0 stay installed, and the update row goes away along with its candidate.
    ASSERT_EQ(model.state().installedPackages.size(), 2u);
    ASSERT_TRUE(eventually([&] { return view->findChild<ORVRegistryShelfUpdateRow*>() == nullptr; }));
    EXPECT_TRUE(
        eventually([&] { return section(*view).findChildren<QFrame*>(QStringLiteral("installedCard")).size() == 2; }));
}

TEST_F(ShelfInstallsViewTests, AFailedUpdateOrRestoreKeepsTheInventoryAndSaysSo)
{
    serve(nlohmann::json::array({published(
        "kit", "Kit", {{"1.0.0", "[]"}, {"1.1.0", R"([{"name": "helper", "requirement": "from:1.0.0"}])"}})}));
    auto view = openShelf(inputs());
    download(*view, "kit", "1.0.0");
    // A restore point whose archive was altered on disk after it was cached.
    const std::string spare =
        PackageArchiveFixture::archiveBytes(PackageArchiveFixture::package("Spare.swlib", "1.0.0"));
    const fs::path cached = store().cacheVerifiedArchive(spare, "spare", "1.0.0", BasicSHA256::hexDigest(spare));
    // Appending bytes to the cached archive changes its SHA-256, so restoring spare fails its
    // checksum.
    std::ofstream(cached, std::ios::binary | std::ios::app) << "tampered";

    view = openShelf(inputs());
    auto& model = view->model();
    model.setInstalledMode(true);
    model.checkForUpdates();
    ASSERT_TRUE(eventually([&] { return view->findChild<ORVRegistryShelfUpdateRow*>() != nullptr; }));
    button(*view->findChild<ORVRegistryShelfUpdateRow*>(), QStringLiteral("Update"))->click();
    ASSERT_TRUE(eventually([&] { return !model.state().isDownloading; }));
    // The unresolved dependency follows a blank line. The candidate stays, 1.0.0 remains the only
    // record and updatingPackageSlug is cleared.
    EXPECT_EQ(model.state().errorMessage,
              "The new version was not committed because its installed dependency graph is unresolved. The previous "
              "version remains installed.\n\nmissing: helper (from:1.0.0) · No installed version of this dependency "
              "was found.");
    EXPECT_EQ(model.state().statusMessage,
              "Update transaction did not commit. The prior installed version was retained.");
    EXPECT_EQ(model.state().updateCandidates.size(), 1u);
    ASSERT_EQ(model.state().installedPackages.size(), 1u);
    EXPECT_EQ(model.state().installedPackages[0].version, "1.0.0");
    EXPECT_FALSE(model.state().updatingPackageSlug.has_value());

    // Both the rolled-back version and the altered archive are restore points now.
    ORVRegistryShelfInstalledSection& installed = section(*view);
    // The uncommitted 1.1.0 appears as a local restore point alongside spare.
    ASSERT_TRUE(eventually([&] { return contains(shownTexts(installed), "v1.1.0 · local SHA-256 verified"); }));
    EXPECT_TRUE(contains(shownTexts(installed), "spare"));
    QFrame* spareRow = nullptr;
    for (QFrame* row : installed.findChildren<QFrame*>(QStringLiteral("restorePoint")))
        if (contains(shownTexts(*row), "spare")) spareRow = row;
    ASSERT_NE(spareRow, nullptr);
    button(*spareRow, QStringLiteral("Restore"))->click();
    ASSERT_TRUE(eventually([&] { return !model.state().isDownloading; }));
    // The altered archive fails its checksum, and the inventory still holds only kit 1.0.0.
    EXPECT_EQ(model.state().errorMessage,
              "The cached or downloaded registry archive did not match its published SHA-256 checksum.");
    EXPECT_EQ(model.state().statusMessage,
              "Local restore failed. No incomplete package was added to the installed inventory.");
    EXPECT_EQ(model.state().installedPackages.size(), 1u);
}
