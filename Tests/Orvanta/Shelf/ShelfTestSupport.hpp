/*
 * Provides the ShelfTest fixture used by the shelf tests: serve() writes a JSON fixture holding
 * the catalogue and the publisher token the server accepts, then starts a registry test server
 * from it. inputs() connects a shelf to that server, to a download store under the test folder and
 * to save and token callbacks backed by the fixture's own fields. openShelf() builds and shows the
 * view and waits until its first load settles. serve() must run before inputs(), since client()
 * reads server_. Tests steer refusals by setting storedToken_ and saveSucceeds_ before opening a
 * shelf.
 */
#pragma once
// A registry test server seeded with packages, a downloaded-package store in a temporary folder,
// and shelf inputs that use both.
#include "MessageBoxDriving.hpp"
#include "Registry/RegistryTestServer.hpp"
#include "Shelf/ORVRegistryShelfModel.hpp"
#include "Shelf/ORVRegistryShelfView.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace ShelfTesting {

// A package of the server's catalogue; `versions` lists version texts with 11-byte archives.
inline nlohmann::json package(const std::string& slug, const std::string& displayName, const std::string& latest,
                              const std::vector<std::string>& versions = {})
{
    nlohmann::json listed = nlohmann::json::array();
    for (const auto& version : versions) {
        listed.push_back({{"version", version}, {"sha256", "ab"}, {"sizeBytes", 1234567}, {"archiveText", "PK"}});
    }
    return {{"slug", slug},
            {"displayName", displayName},
            {"namespace", displayName + "Kit"},
            {"latestVersion", latest},
            {"versions", listed}};
}

// 64 characters, and the same token the server fixture receives, so a stored copy passes the
// server's check.
inline const std::string publisherToken = "ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12";

// Waits for a condition with a generous ceiling.
inline bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

// The confirmation with this title while it is shown.
inline QMessageBox* dialog(const QString& title) { return shownMessageBox(title); }

class ShelfTest : public ::testing::Test {
protected:
    // Starts the server with these packages.
    void serve(const nlohmann::json& packages)
    {
        const nlohmann::json fixture = {{"publisherToken", publisherToken}, {"packages", packages}};
        server_ = std::make_unique<RegistryTesting::Server>(folder_.write("fixture.json", fixture.dump()));
        ASSERT_FALSE(server_->origin().empty());
    }

    // Dereferences server_, so serve() must already have run.
    ORVRegistryClient client() const { return ORVRegistryClient(server_->origin(), server_->session()); }
    std::filesystem::path storeFolder() const { return folder_ / "DownloadedPackages"; }
    ORVRegistryInstalledPackageStore store() const { return ORVRegistryInstalledPackageStore(storeFolder()); }

    ORVRegistryShelfInputs inputs()
    {
        // The save callback counts calls in saves_ and returns saveSucceeds_; the open callback
        // records folders in opened_; the token pair reads storedToken_ and handles imports.
        return {std::nullopt,
                false,
                [this] {
                    ++saves_;
                    return saveSucceeds_;
                },
                [this](const std::filesystem::path& folder) { opened_.push_back(folder); },
                client(),
                store(),
                {[this] { return storedToken_; },
                 [this](const std::string& text) {
                     // Text without the token throws and leaves storedToken_ unchanged; matching
                     // text, even with extra bytes around it, always stores the bare token.
                     if (text.find(publisherToken) == std::string::npos) throw std::runtime_error("not a token");
                     storedToken_ = publisherToken;
                 }}};
    }

    // A shown shelf that has read its first page.
    std::unique_ptr<ORVRegistryShelfView> openShelf(ORVRegistryShelfInputs given)
    {
        auto view = std::make_unique<ORVRegistryShelfView>(std::move(given));
        view->resize(900, 610);
        view->show();
        // The first load counts as started once the status leaves its initial text or an error
        // appears; isLoading must then clear, so tests begin from a settled view.
        EXPECT_TRUE(eventually([&] {
            return view->model().state().statusMessage != ORVRegistryShelfState::initialStatus ||
                !view->model().state().errorMessage.empty();
        }));
        EXPECT_TRUE(eventually([&] { return !view->model().state().isLoading; }));
        return view;
    }

    static QString labelText(QWidget& root, const char* name)
    {
        auto* found = root.findChild<QLabel*>(QString::fromLatin1(name));
        // "<absent>" lets a missing label fail an equality check with a readable value instead of
        // a null dereference.
        return found ? found->text() : QStringLiteral("<absent>");
    }

    ModuleTestFolder folder_;
    std::unique_ptr<RegistryTesting::Server> server_;
    std::optional<std::string> storedToken_;
    bool saveSucceeds_ = true;
    int saves_ = 0;
    std::vector<std::filesystem::path> opened_;
};

} // namespace ShelfTesting
