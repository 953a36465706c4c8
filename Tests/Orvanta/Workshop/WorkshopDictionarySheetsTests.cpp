// The workshop presents the reference dictionaries and the native library manager as its sheets,
// passing its own save and catalog-changed inputs through.
#include "Workshop/WorkshopDictionarySheets.hpp"

#include "LibraryDictionaryWorkspace/DictionaryTestSupport.hpp"
#include "LibraryDictionaryWorkspace/LibraryDictionaryWorkspace.hpp"
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopCommands.hpp"
#include "Workshop/NativeLibraryManagerView.hpp"

#include <QDialog>
#include <QPushButton>
#include <QTest>

using namespace DictionaryTesting;
using namespace LibraryWorkshopCommands;
namespace fs = std::filesystem;

// Installs the sheets, then raises the advanced-dictionaries command; a dialog holding a
// LibraryDictionaryWorkspace should appear. Its Save button must call the workshop's onSaved input
// and show the string that handler returns.
TEST(WorkshopDictionarySheets, ReferenceDictionariesSaveThroughTheWorkshopsHandler)
{
    Folder folder;
    LibraryBuilderWorkspace workshop;
    WorkshopDictionarySheets::install(workshop);
    std::vector<std::string> saved;
    // Records each saved name and returns a status text. The sheet's "dictionaryStatus" label must
    // show exactly this text, so the returned string is what the sheet displays; one custom member
    // gives "Saved Charts · 1 entries".
    workshop.inputs().onSaved = [&](const BasicLibraryManifest& manifest) {
        saved.push_back(manifest.name);
        return QStringLiteral("Saved %1 · %2 entries")
            .arg(QString::fromStdString(manifest.name))
            .arg(manifest.entries.size());
    };
    workshop.handleCommand(orvLibraryBuilderAdvancedDictionaries, {});
    ASSERT_TRUE(workshop.state().showingDictionaryTools);
    LibraryDictionaryWorkspace* tools = nullptr;
    // The workspace may be created after handleCommand returns, so the test polls for up to 20
    // seconds instead of looking once.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (tools = workshop.findChild<LibraryDictionaryWorkspace*>()) != nullptr; }, 20000));
    // window() is the top-level widget around the workspace; a successful cast shows the sheet is
    // a QDialog.
    auto* sheet = qobject_cast<QDialog*>(tools->window());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_GE(sheet->minimumWidth(), 1040);

    tools->state().setName("Charts");
    tools->state().setMemberForm({"Charts", "Plot", "method", "Plot(points)", ""});
    // Adds the filled member form as the manifest's single entry, which the status text counts as
    // 1.
    tools->state().addCustomMember();
    // Replacing chooseSaveLocation avoids a file dialog: the proposed name is joined to the test
    // folder, so the saved file lands where the existence check looks.
    tools->chooseSaveLocation = [&](const QString& proposed) -> std::optional<fs::path> {
        return folder / proposed.toStdString();
    };
    tools->findChild<QPushButton*>("saveDictionary")->click();
    EXPECT_EQ(saved, std::vector<std::string>{"Charts"});
    EXPECT_EQ(labelText(*tools, "dictionaryStatus"), "Saved Charts · 1 entries");
    EXPECT_TRUE(fs::exists(folder / "Charts.sblibrary.json"));

    // Done closes the sheet and lowers the workshop's flag.
    QPointer<QDialog> guard(sheet);
    tools->findChild<QPushButton*>("doneDictionaries")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workshop.state().showingDictionaryTools; }, 20000));
    // The guard becomes null if the dialog is deleted on closing, so the wait accepts either
    // deletion or hiding without touching a dangling pointer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, 20000));
}

// The native library manager takes the same command-to-sheet path, and its Done button must clear
// showingNativeLibraryManager.
TEST(WorkshopDictionarySheets, TheNativeLibraryManagerOpensAndClosesAsASheet)
{
    LibraryBuilderWorkspace workshop;
    WorkshopDictionarySheets::install(workshop);
    workshop.handleCommand(orvLibraryBuilderManageNative, {});
    NativeLibraryManagerView* manager = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (manager = workshop.findChild<NativeLibraryManagerView*>()) != nullptr; }, 20000));
    auto* sheet = qobject_cast<QDialog*>(manager->window());
    ASSERT_NE(sheet, nullptr);
    // Only lower bounds are checked, so a larger sheet still passes.
    EXPECT_GE(sheet->minimumWidth(), 620);
    EXPECT_GE(sheet->minimumHeight(), 420);
    manager->findChild<QPushButton*>("nativeLibrariesDone")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workshop.state().showingNativeLibraryManager; }, 20000));
}
