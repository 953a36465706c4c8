// The native library manager over a real installed-library store in a temporary folder.
#include "Workshop/NativeLibraryManagerView.hpp"

#include "LibraryDictionaryWorkspace/DictionaryTestSupport.hpp"
#include "Packages/NativeStoreFixture.hpp"

#include <QCheckBox>
#include <QPushButton>
#include <QStackedLayout>

using namespace DictionaryTesting;
namespace fs = std::filesystem;

namespace {

// Wraps the fixture's store folder in a shown view and counts how often the view reports a catalog
// change.
class NativeLibraryManager : public NativeStoreFixture {
protected:
    std::unique_ptr<NativeLibraryManagerView> makeView()
    {
        // The callback only increments catalogChanges, so tests can check whether and how often a
        // change was reported.
        auto view = std::make_unique<NativeLibraryManagerView>([this] { ++catalogChanges; },
                                                               BasicSwiftLibraryInstalledStore(folder));
        view->resize(620, 420);
        view->show();
        return view;
    }

    // Rows made while the view is shown appear once the event loop has run.
    static QCheckBox* toggle(QWidget& view, const std::string& id)
    {
        QApplication::processEvents();
        // Rows are named "nativeLibrary:" plus the id; several widgets may share the name, so only
        // a visible row's enabledSwitch is used.
        for (auto* row : view.findChildren<QWidget*>(QString::fromStdString("nativeLibrary:" + id)))
            if (row->isVisible()) return row->findChild<QCheckBox*>("enabledSwitch");
        // A missing row fails the test but returns an unchecked static box, so callers never
        // dereference null.
        ADD_FAILURE() << "no row " << id;
        static QCheckBox missing;
        return &missing;
    }

    std::string enabledFile() const
    {
        // "(none)" tells a file that was never written apart from one holding an empty list.
        return fs::exists(folder / "enabled-libraries.json") ? readFile(folder / "enabled-libraries.json") : "(none)";
    }

    int catalogChanges = 0;
};

} // namespace

TEST_F(NativeLibraryManager, WithNothingInstalledShowsTheEmptyStateAndStillRefreshes)
{
    auto view = makeView();
    EXPECT_TRUE(view->libraries().empty());
    EXPECT_TRUE(view->findChild<QWidget*>("noNativeLibraries")->isVisible());
    EXPECT_EQ(labelText(*view, "nativeLibrariesMessage"), "Enabled libraries are loaded when you press Run.");

    // A package added after the view is built shows up only after Refresh, and the empty-state
    // widget then hides.
    addPackage("charts-1", manifestJSON("Charts", "Charts"));
    view->findChild<QPushButton*>("refreshNativeLibraries")->click();
    ASSERT_EQ(view->libraries().size(), 1u);
    EXPECT_FALSE(view->findChild<QWidget*>("noNativeLibraries")->isVisible());
    ASSERT_NE(toggle(*view, "charts-1"), nullptr);
    // A new package starts with its switch off.
    EXPECT_FALSE(toggle(*view, "charts-1")->isChecked());
}

TEST_F(NativeLibraryManager, EnablingAsksFirstAndCancelLeavesTheStoreAlone)
{
    addPackage("charts-1", manifestJSON("Charts", "Charts"));
    auto view = makeView();
    // Clicking an off switch opens a confirmation and writes nothing yet.
    toggle(*view, "charts-1")->click();
    QMessageBox* confirmation = shownBox("enableNativeLibraryConfirmation");
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->text(), "Enable Charts for BASIC?");
    EXPECT_EQ(
        confirmation->informativeText(),
        "Enabling a native library runs compiled Swift code inside Orvanta with the same permissions as the app. It "
        "is not sandboxed and can access files, devices, and network resources available to your computer. Only "
        "enable code you trust.");
    // Nothing is written yet and the switch shows the stored value.
    EXPECT_FALSE(toggle(*view, "charts-1")->isChecked());
    // The library waiting for an answer is held in pendingEnableLibrary until the dialog is
    // answered.
    ASSERT_TRUE(view->pendingEnableLibrary());
    EXPECT_EQ(view->pendingEnableLibrary()->id, "charts-1");

    // Cancel clears the pending library, writes no file, leaves the message unchanged, and never
    // tells the catalog.
    press(confirmation, "Cancel");
    EXPECT_FALSE(view->pendingEnableLibrary());
    EXPECT_EQ(enabledFile(), "(none)");
    EXPECT_FALSE(toggle(*view, "charts-1")->isChecked());
    EXPECT_EQ(catalogChanges, 0);
    EXPECT_EQ(labelText(*view, "nativeLibrariesMessage"), "Enabled libraries are loaded when you press Run.");
}

TEST_F(NativeLibraryManager, EnablingOneLibraryOfANamespaceSwitchesTheOtherOff)
{
    addPackage("charts-1", manifestJSON("Charts", "Charts"));
    // charts-2 declares namespace "CHARTS" and charts-1 "Charts"; since enabling charts-2 turns
    // charts-1 off, names differing only in case count as the same namespace.
    addPackage("charts-2", manifestJSON("Charts Next", "CHARTS", {}, "2.0.0"));
    // charts-1 is enabled through the store before the view exists, so the view must load it as
    // on.
    BasicSwiftLibraryInstalledStore(folder).setEnabled(true, "charts-1");
    auto view = makeView();
    EXPECT_TRUE(toggle(*view, "charts-1")->isChecked());

    toggle(*view, "charts-2")->click();
    press(shownBox("enableNativeLibraryConfirmation"), "Enable Native Code");
    EXPECT_EQ(catalogChanges, 1);
    EXPECT_FALSE(view->pendingEnableLibrary());
    EXPECT_EQ(labelText(*view, "nativeLibrariesMessage"),
              "Charts Next will be available to the next BASIC program you run.");
    EXPECT_FALSE(toggle(*view, "charts-1")->isChecked());
    EXPECT_TRUE(toggle(*view, "charts-2")->isChecked());
    // After confirming, the stored enabled list holds only charts-2.
    EXPECT_EQ(BasicSwiftLibraryInstalledStore(folder).readEnabledList(), std::set<std::string>{"charts-2"});

    // Off is written at once, without asking.
    toggle(*view, "charts-2")->click();
    // Turning a library off shows no confirmation; it is written at once and counted as a second
    // change.
    EXPECT_EQ(shownBox("enableNativeLibraryConfirmation"), nullptr);
    EXPECT_EQ(catalogChanges, 2);
    EXPECT_EQ(labelText(*view, "nativeLibrariesMessage"), "Charts Next is disabled for future BASIC runs.");
    EXPECT_TRUE(BasicSwiftLibraryInstalledStore(folder).readEnabledList().empty());
    EXPECT_FALSE(toggle(*view, "charts-2")->isChecked());

    // A refresh keeps the last message.
    view->findChild<QPushButton*>("refreshNativeLibraries")->click();
    EXPECT_EQ(labelText(*view, "nativeLibrariesMessage"), "Charts Next is disabled for future BASIC runs.");
}

TEST_F(NativeLibraryManager, AFailedWriteIsReportedAndTheCatalogIsNotTold)
{
    addPackage("charts-1", manifestJSON("Charts", "Charts"));
    // The enabled list cannot be replaced while a folder stands in its place.
    fs::create_directories(folder / "enabled-libraries.json" / "x");
    auto view = makeView();
    toggle(*view, "charts-1")->click();
    press(shownBox("enableNativeLibraryConfirmation"), "Enable Native Code");
    const QString message = labelText(*view, "nativeLibrariesMessage");
    // The message is the fixed prefix followed by a non-empty reason; the catalog is not told and
    // the switch stays off.
    EXPECT_TRUE(message.startsWith("Could not update library permission: ")) << message.toStdString();
    EXPECT_GT(message.size(), QStringLiteral("Could not update library permission: ").size());
    EXPECT_EQ(catalogChanges, 0);
    EXPECT_FALSE(toggle(*view, "charts-1")->isChecked());
}
