// The shelf's shell, browser column and detail area against a registry test server.
#include "Shelf/ORVRegistryShelfBrowser.hpp"
#include "Shelf/ORVRegistryShelfWidgets.hpp"
#include "Shelf/ShelfTestSupport.hpp"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace ShelfTesting;

namespace {

// Lists the accessible names of rows named packageRow that are not hidden, in findChildren order,
// so only rows the column actually shows are compared.
QStringList rowNames(QWidget& view)
{
    QStringList names;
    for (auto* row : view.findChildren<QWidget*>(QStringLiteral("packageRow"))) {
        if (!row->isHidden()) names << row->accessibleName();
    }
    return names;
}

// Returns the first push button below root whose text matches exactly, or null; callers that
// dereference the result rely on the button existing.
QPushButton* buttonNamed(QWidget& root, const QString& text)
{
    for (auto* button : root.findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// Looks the row up as an ORVRegistryShelfRow by accessible name and skips hidden rows, so a stale
// hidden row with the same name is never returned; null when no shown row matches.
QWidget* rowFor(QWidget& view, const QString& name)
{
    for (auto* row : view.findChildren<ORVRegistryShelfRow*>(QStringLiteral("packageRow"))) {
        if (row->accessibleName() == name && !row->isHidden()) return row;
    }
    return nullptr;
}

} // namespace

TEST_F(ShelfTest, FirstPageFillsTheListAndTheFooterWithoutPublishButtonsWhenNoPackageIsOpen)
{
    // Two versions are listed with 1.1.0 as latest; the second package gets an empty summary so
    // the test can check that no summary line is shown for it.
    auto about = package("math", "Math Helpers", "1.1.0", {"1.0.0", "1.1.0"});
    about["summary"] = "Vectors and matrices";
    auto blank = package("text", "Text Tools", "0.2.0");
    blank["summary"] = "";
    serve({about, blank});
    auto view = openShelf(inputs());

    EXPECT_EQ(labelText(*view, "footerMessage"), "Loaded 2 package(s) from the ORV Registry.");
    // The footer shows the cloud symbol while idle, and its progress indicator stays hidden
    // because nothing is loading.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("footerSymbol"))->accessibleName(), "cloud");
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("footerProgress"))->isVisible());
    EXPECT_EQ(labelText(*view, "registryHost"), "registry.orvanta.io");
    EXPECT_EQ(labelText(*view, "packageCount"), "2");
    EXPECT_EQ(rowNames(*view), (QStringList{"Math Helpers", "Text Tools"}));
    QWidget* math = rowFor(*view, "Math Helpers");
    // Each row shows the latest version with a v prefix, then the namespace and the summary as
    // served.
    EXPECT_EQ(labelText(*math, "latestVersion"), "v1.1.0");
    EXPECT_EQ(labelText(*math, "namespace"), "Math HelpersKit");
    EXPECT_EQ(labelText(*math, "summary"), "Vectors and matrices");
    EXPECT_EQ(labelText(*rowFor(*view, "Text Tools"), "summary"), "<absent>"); // empty summary: no third line
    // The inputs name no current package, so the token and publish buttons are not created at all,
    // while Done and the Installed counter are.
    EXPECT_EQ(view->findChild<QPushButton*>(QStringLiteral("tokenButton")), nullptr);
    EXPECT_EQ(view->findChild<QPushButton*>(QStringLiteral("publishButton")), nullptr);
    EXPECT_NE(buttonNamed(*view, "Done"), nullptr);
    EXPECT_EQ(buttonNamed(*view, "Installed (0)")->text(), "Installed (0)");
    // The first page asks for an empty search, limit 50 and offset 0; the server records each
    // query value as a list.
    EXPECT_EQ(server_->requests()[0]["query"], nlohmann::json::parse(R"({"q":[""],"limit":["50"],"offset":["0"]})"));
}

TEST_F(ShelfTest, EmptyAndFailedFirstPagesShowTheirStateInTheColumn)
{
    // An empty array gives the empty-shelf message in both the footer and the column's empty
    // state.
    serve(nlohmann::json::array());
    auto view = openShelf(inputs());
    EXPECT_EQ(labelText(*view, "footerMessage"),
              "The public shelf is empty. Publish the first library from Library Workshop.");
    EXPECT_EQ(labelText(*view, "emptyTitle"), "No libraries found");
    EXPECT_EQ(labelText(*view, "emptyBody"), "Be the first to publish a library to the ORV Registry.");

    // The next response is a 503 with a JSON error body, so the reload shows status, code and
    // message in the form "Registry error (status, code): message".
    server_->inject({{"status", 503},
                     {"body", R"({"error":{"code":"maintenance","message":"Back soon."}})"},
                     {"headers", {{"Content-Type", "application/json"}}}});
    buttonNamed(*view, "Try Again")->click();
    // Loading is asynchronous, so the test waits for the error to appear and then for isLoading to
    // fall before it reads any labels.
    ASSERT_TRUE(eventually([&] { return !view->model().state().errorMessage.empty(); }));
    EXPECT_TRUE(eventually([&] { return !view->model().state().isLoading; }));
    EXPECT_EQ(labelText(*view, "emptyTitle"), "Couldn't load the shelf");
    EXPECT_EQ(labelText(*view, "emptyBody"), "Registry error (503, maintenance): Back soon.");
    EXPECT_EQ(labelText(*view, "footerMessage"), "Registry error (503, maintenance): Back soon.");
    // While an error stands, the footer symbol switches to the warning triangle.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("footerSymbol"))->accessibleName(), "exclamationmark.triangle");
    // The status line behind the error keeps the last success.
    EXPECT_EQ(view->model().state().statusMessage,
              "The public shelf is empty. Publish the first library from Library Workshop.");
}

TEST_F(ShelfTest, SearchSendsTheTextAsTypedAndARefreshKeepsOrDropsTheSelection)
{
    serve({package("math", "Math Helpers", "1.1.0", {"1.0.0", "1.1.0"}), package("text", "Text Tools", "0.2.0")});
    auto view = openShelf(inputs());
    // Clicking a row selects it and loads its details; those details are kept so they can be
    // compared after the search reloads the list.
    QTest::mouseClick(rowFor(*view, "Math Helpers"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return view->model().state().packageDetails.has_value(); }));
    EXPECT_EQ(labelText(*view, "footerMessage"), "Inspecting Math Helpers.");
    const auto details = view->model().state().packageDetails;

    auto* search = view->findChild<QLineEdit*>();
    search->setFocus();
    // The surrounding spaces show that the query reaches the server untrimmed.
    QTest::keyClicks(search, " math ");
    QTest::keyClick(search, Qt::Key_Return);
    // The search is the third request the server records, so its query sits at index 2.
    ASSERT_TRUE(eventually([&] { return server_->requests().size() == 3; }));
    EXPECT_TRUE(eventually([&] { return !view->model().state().isLoading; }));
    EXPECT_EQ(server_->requests()[2]["query"]["q"][0], " math ");
    // Math is still in the reloaded list, so its selection and its version list survive the
    // refresh.
    EXPECT_EQ(view->model().state().selectedPackage->slug, "math");
    EXPECT_EQ(view->model().state().packageDetails->versions, details->versions);
    EXPECT_EQ(labelText(*view, "detailName"), "Math Helpers");

    search->clear();
    QTest::keyClicks(search, "text");
    // The tool button submits the search just as Return does; the new list lacks Math, so both the
    // selection and its details are dropped.
    view->findChild<QToolButton*>()->click();
    ASSERT_TRUE(eventually([&] { return rowNames(*view) == QStringList{"Text Tools"}; }));
    EXPECT_FALSE(view->model().state().selectedPackage.has_value());
    EXPECT_FALSE(view->model().state().packageDetails.has_value());
}

TEST_F(ShelfTest, LoadMoreAppendsNewSlugsAndFollowsTheNextOffset)
{
    // 52 packages fill a first page of 50 and leave two for the load-more path.
    nlohmann::json many = nlohmann::json::array();
    for (int i = 0; i < 52; ++i) many.push_back(package("p" + std::to_string(i), "Pkg " + std::to_string(i), "1.0"));
    serve(many);
    auto view = openShelf(inputs());
    EXPECT_EQ(labelText(*view, "packageCount"), "50");
    auto* more = buttonNamed(*view, "Load More Libraries");
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->isVisible());

    // A failed page keeps the rows and the button; the next press asks for the same offset.
    server_->inject({{"status", 500}, {"body", "{}"}});
    more->click();
    ASSERT_TRUE(eventually([&] { return !view->model().state().errorMessage.empty(); }));
    EXPECT_TRUE(eventually([&] { return !view->model().state().isLoadingMore; }));
    EXPECT_EQ(labelText(*view, "packageCount"), "50");
    EXPECT_TRUE(more->isVisible());
    // The 500 body has no error object, so the message falls back to http_500 as the code and the
    // HTTP reason phrase as the text.
    EXPECT_EQ(labelText(*view, "footerMessage"), "Registry error (500, http_500): Internal Server Error");

    // A page that repeats a listed slug adds only the new one, and still moves the offset. The
    // search text typed but not submitted goes with it.
    QTest::keyClicks(view->findChild<QLineEdit*>(), "Pkg");
    // This page lists p3 again under a new name, adds one new slug n, and names 51 as the next
    // offset.
    server_->inject({{"body",
                      nlohmann::json({{"items", {package("p3", "Again", "2.0"), package("n", "New", "1.0")}},
                                      {"pagination", {{"limit", 50}, {"offset", 50}, {"nextOffset", 51}}}})
                          .dump()},
                     {"headers", {{"Content-Type", "application/json"}}}});
    more->click();
    ASSERT_TRUE(eventually([&] { return labelText(*view, "packageCount") == "51"; }));
    EXPECT_TRUE(eventually([&] { return !view->model().state().isLoadingMore; }));
    // The already listed p3 keeps its first entry and name; only n is added, which takes the count
    // from 50 to 51.
    EXPECT_EQ(view->model().state().packages[3].displayName, "Pkg 3");
    EXPECT_EQ(labelText(*view, "footerMessage"), "Showing 51 libraries from the ORV Registry.");
    // The retry after the failed page asks for offset 50 again and carries the search text that
    // was typed but never submitted.
    EXPECT_EQ(server_->requests().back()["query"]["offset"][0], "50");
    EXPECT_EQ(server_->requests().back()["query"]["q"][0], "Pkg");

    // This press uses nextOffset 51 from the injected page; the 52-package catalogue then returns
    // only p51, so the count reaches 52, no further page exists and the button hides.
    more->click(); // offset 51 of the real catalogue: p51 is new, no further page
    ASSERT_TRUE(eventually([&] { return labelText(*view, "packageCount") == "52"; }));
    EXPECT_EQ(server_->requests().back()["query"]["offset"][0], "51");
    EXPECT_TRUE(eventually([&] { return !more->isVisible(); }));
    EXPECT_EQ(rowNames(*view).last(), "Pkg 51");
}

TEST_F(ShelfTest, DetailsChooseThePinnedThenTheLatestThenTheFirstListedVersion)
{
    // Math is pinned to 1.0.0. Gone Latest names 9.0.0 as latest but lists only 2.0.0 and 3.0.0,
    // so the first listed version wins. No Versions is built without a version list.
    serve({package("math", "Math Helpers", "1.1.0", {"1.0.0", "1.1.0", "1.2.0"}),
           package("gone", "Gone Latest", "9.0.0", {"2.0.0", "3.0.0"}), package("none", "No Versions", "0.1.0")});
    {
        auto writable = store();
        std::filesystem::create_directories(storeFolder() / "math-1.0.0.swlib");
        // Records MATH 1.0.0 with a 64-character digest string and pins it; the writable store
        // goes out of scope before the shelf opens and reads it.
        writable.recordInstallation("MATH", "1.0.0", std::string(64, 'a'), storeFolder() / "math-1.0.0.swlib", {});
        writable.pin("MATH", "1.0.0");
    }
    auto view = openShelf(inputs());
    EXPECT_EQ(buttonNamed(*view, "Installed (1)")->text(), "Installed (1)");
    struct Row {
        const char* name;
        const char* version;
        const char* size; // "<hidden>" when there is no size line nor download button
    };
    const Row table[] = {
        {"Math Helpers", "1.0.0", "1,234,567 bytes · SHA-256 verified after download"}, // pinned, slug case ignored
        {"Gone Latest", "2.0.0", "1,234,567 bytes · SHA-256 verified after download"},
        {"No Versions", "0.1.0", "<hidden>"},
    };
    for (const Row& row : table) {
        QTest::mouseClick(rowFor(*view, row.name), Qt::LeftButton);
        ASSERT_TRUE(eventually([&] { return view->model().state().packageDetails.has_value(); })) << row.name;
        EXPECT_EQ(view->model().state().selectedVersion, row.version) << row.name;
        auto* size = view->findChild<QLabel*>(QStringLiteral("versionSize"));
        // A hidden size line is written as "<hidden>" so one column covers both cases, and the
        // download button must be visible exactly when the size line is.
        EXPECT_EQ(size->isVisible() ? size->text() : QStringLiteral("<hidden>"), row.size) << row.name;
        EXPECT_EQ(view->findChild<QPushButton*>(QStringLiteral("downloadButton"))->isVisible(),
                  std::string(row.size) != "<hidden>")
            << row.name;
        // None of the served packages carries a description or an author, so the placeholder shows
        // and the author label stays hidden.
        EXPECT_EQ(labelText(*view, "detailDescription"), "No description was provided.");
        EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("detailAuthor"))->isVisible());
    }

    // Another version from the menu moves the size line and the download button with it.
    QTest::mouseClick(rowFor(*view, "Math Helpers"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return view->model().state().packageDetails.has_value(); }));
    auto* menu = view->findChild<QComboBox*>();
    EXPECT_EQ(menu->currentText(), "1.0.0");
    // In Qt, setCurrentIndex alone does not emit activated, which fires only on user interaction,
    // so the test emits it itself; index 2 is 1.2.0 in listed order.
    menu->setCurrentIndex(2);
    emit menu->activated(2);
    EXPECT_EQ(view->model().state().selectedVersion, "1.2.0");
    EXPECT_EQ(view->findChild<QPushButton*>(QStringLiteral("downloadButton"))->text(), "Download and Inspect");
}

TEST_F(ShelfTest, ADownloadInProgressDisablesPublishingAndShowsProgressInTheFooter)
{
    serve(nlohmann::json::array({package("math", "Math Helpers", "1.1.0", {"1.1.0"})}));
    auto given = inputs();
    // A current package URL makes the token and publish buttons appear.
    given.currentPackageURL = folder_ / "Mine.swlib";
    int downloads = 0;
    auto view = openShelf(std::move(given));
    // Replaces the download action with a counter that only sets isDownloading, so the view's busy
    // state can be checked without a real download.
    view->model().actions.downloadSelectedPackage = [&] {
        ++downloads;
        view->model().update([](ORVRegistryShelfState& state) { state.isDownloading = true; });
    };
    QTest::mouseClick(rowFor(*view, "Math Helpers"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return view->model().state().packageDetails.has_value(); }));
    auto* download = view->findChild<QPushButton*>(QStringLiteral("downloadButton"));
    download->click();
    EXPECT_EQ(downloads, 1);
    // While downloading, the download and publish buttons are disabled and the footer swaps its
    // symbol for the progress indicator.
    EXPECT_EQ(download->text(), "Downloading and checking…");
    EXPECT_FALSE(download->isEnabled());
    EXPECT_FALSE(view->findChild<QPushButton*>(QStringLiteral("publishButton"))->isEnabled());
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("footerProgress"))->isVisible());
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("footerSymbol"))->isVisible());
    EXPECT_EQ(view->findChild<QPushButton*>(QStringLiteral("tokenButton"))->text(), "Set Publisher Token");
}

TEST_F(ShelfTest, InstalledModeOffersTheUpdateCheckOnlyWithPackagesAndListsAvailableUpdates)
{
    serve(nlohmann::json::array());
    auto view = openShelf(inputs());
    int checks = 0;
    view->model().actions.checkForUpdates = [&] { ++checks; };
    // Turns each candidate into a plain label "slug latestVersion" so the updates box can be
    // searched by text.
    view->browser().setUpdateRowFactory([](const ORVRegistryPackageUpdateCandidate& candidate) {
        return new QLabel(QString::fromStdString(candidate.slug + " " + candidate.latestVersion));
    });
    buttonNamed(*view, "Installed (0)")->click();
    EXPECT_TRUE(view->model().state().installedMode);
    auto* check = buttonNamed(*view, "Check for Updates");
    ASSERT_NE(check, nullptr);
    // With no installed packages, the check button is disabled and the update count is hidden.
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("updateCount"))->isVisible());

    const auto record = [] {
        ORVRegistryInstalledPackageRecord installed;
        installed.slug = "math";
        installed.version = "1.0.0";
        return installed;
    }();
    // Changing the state through update re-renders the Installed count and enables the check.
    view->model().update([&](ORVRegistryShelfState& state) { state.installedPackages = {record}; });
    EXPECT_EQ(buttonNamed(*view, "Installed (1)")->text(), "Installed (1)");
    ASSERT_TRUE(check->isEnabled());
    check->click();
    EXPECT_EQ(checks, 1);
    // A click starts the check and disables the button, so the second click does not call the
    // action again.
    EXPECT_EQ(check->text(), "Checking…");
    EXPECT_FALSE(check->isEnabled());
    check->click();
    EXPECT_EQ(checks, 1);

    // Ending the check with one candidate shows the count and puts a factory row inside
    // updatesBox.
    view->model().update([](ORVRegistryShelfState& state) {
        state.isCheckingUpdates = false;
        state.updateCandidates = {{"math", "1.0.0", "1.2.0", false}};
    });
    EXPECT_EQ(labelText(*view, "updateCount"), "1 available");
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("updatesBox"))->isVisible());
    bool listed = false;
    for (auto* row : view->findChild<QWidget*>(QStringLiteral("updatesBox"))->findChildren<QLabel*>()) {
        listed = listed || row->text() == "math 1.2.0";
    }
    EXPECT_TRUE(listed);
}
