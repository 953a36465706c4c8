// The shelf's removal and replace confirmations.
#include "Shelf/ShelfTestSupport.hpp"

using namespace ShelfTesting;
namespace fs = std::filesystem;

namespace {

// Installs a package folder in the store the way a download records it.
ORVRegistryInstalledPackageRecord install(ORVRegistryInstalledPackageStore store, const std::string& slug,
                                          const std::string& version)
{
    // The folder is named slug-version.swlib inside the store's own directory and is created
    // before it is recorded with a 64-character digest string.
    const fs::path folder = store.directoryURL() / (slug + "-" + version + ".swlib");
    fs::create_directories(folder);
    store.recordInstallation(slug, version, std::string(64, 'a'), folder, {});
    // front() is the record just written only while the store held no other record, as is true for
    // each caller here.
    return store.records().front();
}

} // namespace

TEST_F(ShelfTest, RemovingADownloadedPackageRereadsTheStoreOrReportsTheStoresError)
{
    serve(nlohmann::json::array());
    // The store is written before the shelf opens, so the first state it reads shows one installed
    // package.
    const auto record = install(store(), "math", "1.0.0");
    auto view = openShelf(inputs());
    auto& model = view->model();
    ASSERT_EQ(model.state().installedPackages.size(), 1u);

    model.requestRemoval(record);
    ASSERT_TRUE(eventually([] { return dialog("Remove downloaded package source?") != nullptr; }));
    // Cancel clears the pending removal and leaves the store untouched.
    press(dialog("Remove downloaded package source?"), "Cancel");
    EXPECT_FALSE(model.state().packageToRemove.has_value());
    EXPECT_EQ(store().records().size(), 1u);

    model.requestRemoval(record);
    ASSERT_TRUE(eventually([] { return dialog("Remove downloaded package source?") != nullptr; }));
    // Confirming deletes the folder, rereads the store down to empty and clears packageToRemove.
    press(dialog("Remove downloaded package source?"), "Remove Local Source");
    EXPECT_EQ(labelText(*view, "footerMessage"),
              "Removed local source. Verified ZIP cache and host-linked native provider are unchanged.");
    EXPECT_TRUE(model.state().installedPackages.empty());
    EXPECT_FALSE(model.state().packageToRemove.has_value());
    EXPECT_FALSE(fs::exists(storeFolder() / "math-1.0.0.swlib"));

    // The store refuses the same record a second time; its message reaches the footer and the
    // request is still cleared.
    model.requestRemoval(record); // no longer installed
    ASSERT_TRUE(eventually([] { return dialog("Remove downloaded package source?") != nullptr; }));
    press(dialog("Remove downloaded package source?"), "Remove Local Source");
    EXPECT_EQ(labelText(*view, "footerMessage"), "math 1.0.0 is not installed locally.");
    EXPECT_FALSE(model.state().packageToRemove.has_value());
}

TEST_F(ShelfTest, TheReplaceConfirmationOpensSavesOrKeepsAsChosen)
{
    serve(nlohmann::json::array());
    {
        // Without unsaved changes the package is opened at once.
        auto clean = openShelf(inputs());
        // With a clean current package, the handed-over path opens at once, the sheet hides and no
        // replace dialog appears.
        clean->model().handOverDownloadedPackage(storeFolder() / "math-1.0.0.swlib");
        EXPECT_EQ(opened_, std::vector<fs::path>{storeFolder() / "math-1.0.0.swlib"});
        EXPECT_FALSE(clean->isVisible());
        EXPECT_EQ(dialog("Replace your current library?"), nullptr);
    }
    struct Row {
        const char* button;
        bool saveSucceeds;
        int saves;
        bool opened; // the package was handed over and the sheet closed
        const char* status;
    };
    // Each row gives the button pressed, whether the fixture's save succeeds, the expected save
    // count, whether the package opens, and the footer text when the sheet stays. A failed save
    // keeps the earlier status, while Keep Current shows its own message.
    const Row table[] = {
        {"Save Current Library & Open", false, 1, false,
         "The public shelf is empty. Publish the first library from Library Workshop."},
        {"Save Current Library & Open", true, 1, true, nullptr},
        {"Discard Changes & Open", true, 0, true, nullptr},
        {"Keep Current Library", true, 0, false,
         "Downloaded package is saved in Application Support. Your current library remains open."},
    };
    for (const Row& row : table) {
        // The fixture counters are shared across iterations, so each row resets them before
        // opening its own shelf.
        saves_ = 0;
        opened_.clear();
        saveSucceeds_ = row.saveSucceeds;
        auto given = inputs();
        // A dirty current package makes handOverDownloadedPackage ask through the replace dialog
        // instead of opening the package.
        given.currentPackageIsDirty = true;
        auto view = openShelf(std::move(given));
        const fs::path downloaded = storeFolder() / "math-1.0.0.swlib";
        view->model().handOverDownloadedPackage(downloaded);
        ASSERT_TRUE(eventually([] { return dialog("Replace your current library?") != nullptr; }));
        press(dialog("Replace your current library?"), row.button);
        EXPECT_EQ(saves_, row.saves) << row.button;
        EXPECT_EQ(opened_, row.opened ? std::vector<fs::path>{downloaded} : std::vector<fs::path>{}) << row.button;
        EXPECT_EQ(view->isVisible(), !row.opened) << row.button;
        if (row.status) {
            EXPECT_EQ(labelText(*view, "footerMessage"), row.status) << row.button;
        }
        // A failed save keeps the package waiting for another decision.
        EXPECT_EQ(view->model().state().pendingDownloadedPackageURL.has_value(), !row.saveSucceeds) << row.button;
    }
}
