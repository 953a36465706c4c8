// The workshop's screens, commands, confirmations, footer and context reports on real widgets.
#include "MessageBoxDriving.hpp"
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopCommands.hpp"
#include "Workshop/LibraryWorkshopStatusFooter.hpp"
#include "Workshop/WorkshopTestSupport.hpp"

#include "Foundation/BasicFileOperations.hpp"

#include <QAbstractButton>
#include <QLabel>

using namespace WorkshopTesting;
using namespace LibraryWorkshopCommands;
namespace fs = std::filesystem;

namespace {

// Sends a named command with an optional payload through the shared default command center, so the
// tests drive the workshop through its command handling.
void post(const QString& name, const QVariant& object = {})
{
    LibraryWorkshopCommandCenter::defaultCenter().post(name, object);
}

// A workshop with a portable package open.
void openPortable(LibraryBuilderWorkspace& workshop, const Folder& folder, const std::string& name = "Tools")
{
    // Loads "<name>.sblib" from the test folder with one empty Sub named "<name>_Run". With the
    // default name this is Tools.sblib with Tools_Run.
    workshop.loadPackage(folder.portablePackage(name + ".sblib", name, name, "Sub " + name + "_Run\nEndSub\n"));
}

} // namespace

TEST(LibraryWorkshopShell, AFreshWorkshopWelcomesWithAGreenFooter)
{
    LibraryBuilderWorkspace workshop;
    workshop.show();
    EXPECT_EQ(workshop.currentScreen(), workshop.welcomeSlot());
    auto* footer = workshop.findChild<LibraryWorkshopStatusFooter*>();
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->statusLabel()->text(), "Ready to create your first library.");
    EXPECT_EQ(footer->summaryLabel()->text(), "Create or open a library");
    EXPECT_FALSE(footer->showsUnsaved());
    // The footer keeps a fixed 29 pixel height. A fresh state also carries default name, summary,
    // progress text and a release host configuration.
    EXPECT_EQ(footer->height(), 29);
    EXPECT_EQ(workshop.state().libraryName, "My First Library");
    EXPECT_EQ(workshop.state().summary, "A collection of helpful Didir Odizu commands.");
    EXPECT_EQ(workshop.state().dependencyInspectionProgress, "Preparing dependency inspection…");
    EXPECT_EQ(workshop.state().hostBuildConfiguration, "release");
}

TEST(LibraryWorkshopShell, FooterSummariesNameTheOpenPackage)
{
    BasicSwiftLibraryManifest native;
    native.version = "1.2.0";
    BasicSourceLibraryManifest portable;
    portable.version = "0.3.1";
    const std::vector<BasicLibraryEntry> three{entry("M", "A"), entry("M", "B"), entry("M", "C")};
    // A native manifest gives "<count> commands · v<version>" with no singular form, so one entry
    // reads "1 commands". A portable manifest ignores entries, and with neither manifest the
    // welcome prompt shows even with three entries.
    const struct {
        std::optional<BasicSwiftLibraryManifest> native;
        std::optional<BasicSourceLibraryManifest> portable;
        std::vector<BasicLibraryEntry> entries;
        QString summary;
    } cases[] = {
        {native, std::nullopt, three, "3 commands · v1.2.0"},
        {native, std::nullopt, {entry("M", "A")}, "1 commands · v1.2.0"},
        {std::nullopt, portable, {}, "BASIC source · v0.3.1"},
        {std::nullopt, std::nullopt, three, "Create or open a library"},
    };
    for (const auto& row : cases) {
        // Each row starts from a fresh state, so no field carries over between cases.
        LibraryWorkshopState state;
        state.packageManifest = row.native;
        state.sourceLibraryManifest = row.portable;
        state.libraryEntries = row.entries;
        EXPECT_EQ(LibraryWorkshopStatusFooter::packageSummary(state), row.summary);
    }
}

TEST(LibraryWorkshopShell, GoSelectsOnlyANamedPageEvenWhileHidden)
{
    LibraryBuilderWorkspace workshop;
    // Deactivating disables the widget, yet posted commands still reach it.
    workshop.setActive(false);
    EXPECT_FALSE(workshop.isEnabled());
    // Only an exact lowercase page name moves the selection. "Build", 42 and an empty payload
    // leave build selected from the row before, so the row order matters.
    const struct {
        QVariant object;
        LibraryWorkshopPage expected;
    } cases[] = {
        {QStringLiteral("build"), LibraryWorkshopPage::build},
        {QStringLiteral("Build"), LibraryWorkshopPage::build},
        {42, LibraryWorkshopPage::build},
        {QVariant(), LibraryWorkshopPage::build},
        {QStringLiteral("dictionary"), LibraryWorkshopPage::dictionary},
        {QStringLiteral("package"), LibraryWorkshopPage::package},
    };
    for (const auto& row : cases) {
        post(orvLibraryBuilderGo, row.object);
        EXPECT_EQ(workshop.state().selectedPage, row.expected) << row.object.toString().toStdString();
    }
}

TEST(LibraryWorkshopShell, PagesAndKindsHaveTheirRawValuesAndLabels)
{
    QStringList raw;
    // The all list fixes the page order. fromRawValue is case-sensitive, returning nullopt for
    // "Overview".
    for (LibraryWorkshopPage page : LibraryWorkshopPages::all) raw << LibraryWorkshopPages::rawValue(page);
    EXPECT_EQ(raw.join(','), "overview,package,code,example,dictionary,build");
    EXPECT_EQ(LibraryWorkshopPages::fromRawValue("example"), LibraryWorkshopPage::example);
    EXPECT_EQ(LibraryWorkshopPages::fromRawValue("Overview"), std::nullopt);
    EXPECT_EQ(LibraryWorkshopPackageKinds::pickerLabel(LibraryWorkshopPackageKind::swiftNative),
              "Swift Native (.swlib)");
    EXPECT_EQ(LibraryWorkshopPackageKinds::pickerLabel(LibraryWorkshopPackageKind::portableBASIC),
              "Portable BASIC (.sblib)");
    EXPECT_EQ(LibraryWorkshopPackageKinds::rawValue(LibraryWorkshopPackageKind::portableBASIC), "portableBASIC");
}

TEST(LibraryWorkshopShell, NewWaitsBehindAnOpenPackageUntilItCloses)
{
    Folder folder;
    LibraryBuilderWorkspace workshop;
    openPortable(workshop, folder);
    EXPECT_EQ(workshop.currentScreen(), workshop.projectSlot());
    // With a package open, New only raises showingCreate and the project screen stays. The create
    // screen appears once the package is closed.
    post(orvLibraryBuilderNew);
    EXPECT_TRUE(workshop.state().showingCreate);
    EXPECT_EQ(workshop.currentScreen(), workshop.projectSlot());
    post(orvLibraryBuilderClose);
    EXPECT_FALSE(workshop.state().packageURL.has_value());
    EXPECT_EQ(workshop.currentScreen(), workshop.createSlot());
    EXPECT_EQ(workshop.state().status, "Ready to create your first library.");
}

TEST(LibraryWorkshopShell, ClosingUnsavedCodeAsksFirst)
{
    Folder folder;
    LibraryBuilderWorkspace workshop;
    workshop.show();
    openPortable(workshop, folder);
    const fs::path source = *workshop.state().sourceURL;
    // Changing the source text marks it dirty, which makes closing ask first.
    workshop.setSourceText("Sub Tools_Run\n  x = 1\nEndSub\n");

    post(orvLibraryBuilderClose);
    ASSERT_TRUE(eventually([&] { return workshop.unsavedCloseConfirmation() != nullptr; }));
    QMessageBox* confirmation = workshop.unsavedCloseConfirmation();
    EXPECT_EQ(confirmation->windowTitle(), "You have unsaved library code");
    EXPECT_EQ(confirmation->informativeText(), "Your code changes have not been saved to the library package.");
    QStringList buttons;
    for (QAbstractButton* button : confirmation->buttons()) buttons << button->text();
    EXPECT_TRUE(buttons.contains("Save and Close") && buttons.contains("Discard Changes") &&
                buttons.contains("Keep Editing"));
    // Keep Editing lowers the confirmation flag but keeps the dirty text and the open package.
    press(confirmation, "Keep Editing");
    EXPECT_FALSE(workshop.state().showingUnsavedClose);
    EXPECT_TRUE(workshop.state().sourceIsDirty);
    EXPECT_TRUE(workshop.state().packageURL.has_value());

    // A save that fails keeps the package open and shows why.
    fs::remove_all(source.parent_path());
    // Removing the source's folder makes the save fail. failureOf records the message
    // writeAtomically gives for the same path, so the alert can be matched exactly.
    const std::string reason = failureOf([&] { BasicFileOperations::writeAtomically(source, "x"); });
    post(orvLibraryBuilderClose);
    ASSERT_TRUE(eventually([&] { return workshop.unsavedCloseConfirmation() != nullptr; }));
    // A failed Save and Close keeps the package open and reports "Couldn't save your code. "
    // followed by that reason.
    press(workshop.unsavedCloseConfirmation(), "Save and Close");
    EXPECT_TRUE(workshop.state().packageURL.has_value());
    ASSERT_TRUE(eventually([&] { return workshop.errorAlert() != nullptr; }));
    EXPECT_EQ(workshop.errorAlert()->windowTitle(), "Library Workshop");
    EXPECT_EQ(workshop.errorAlert()->text(), QString::fromStdString("Couldn't save your code. " + reason));
    // Dismissing the alert with OK lowers showingError.
    press(workshop.errorAlert(), "OK");
    EXPECT_FALSE(workshop.state().showingError);

    post(orvLibraryBuilderClose);
    ASSERT_TRUE(eventually([&] { return workshop.unsavedCloseConfirmation() != nullptr; }));
    // Discard Changes closes without saving and clears the dirty flag.
    press(workshop.unsavedCloseConfirmation(), "Discard Changes");
    EXPECT_FALSE(workshop.state().packageURL.has_value());
    EXPECT_FALSE(workshop.state().sourceIsDirty);
}

TEST(LibraryWorkshopShell, ContextIsReportedWhenPageOrPackageChangesOnly)
{
    Folder folder;
    LibraryBuilderWorkspace workshop;
    QStringList reports;
    // Each report reads "page open portable", with the two booleans printed as 0 or 1.
    workshop.inputs().onContextChanged = [&](const QString& page, bool open, bool portable) {
        reports << QStringLiteral("%1 %2 %3").arg(page).arg(open).arg(portable);
    };
    workshop.show();
    EXPECT_EQ(reports, QStringList{"overview 0 0"});
    // A status change alone leaves page and package unchanged, so no report is added.
    workshop.update([](LibraryWorkshopState& state) { state.status = "Something else"; });
    EXPECT_EQ(reports.size(), 1);
    openPortable(workshop, folder);
    post(orvLibraryBuilderGo, QStringLiteral("code"));
    // Going to the page already selected adds no report. Closing returns to the overview and
    // reports a closed, non-portable package.
    post(orvLibraryBuilderGo, QStringLiteral("code"));
    post(orvLibraryBuilderClose);
    EXPECT_EQ(reports, (QStringList{"overview 0 0", "overview 1 1", "code 1 1", "overview 0 0"}));
}

TEST(LibraryWorkshopShell, ShowFolderRevealsOnlyAnOpenPackage)
{
    Folder folder;
    LibraryBuilderWorkspace workshop;
    QStringList revealed;
    workshop.revealFolder = [&](const QString& path) { revealed << path; };
    // With no package open, the reveal hook is not called at all.
    post(orvLibraryBuilderShowFolder);
    EXPECT_TRUE(revealed.isEmpty());
    openPortable(workshop, folder);
    post(orvLibraryBuilderShowFolder);
    EXPECT_EQ(revealed, QStringList{QString::fromStdString((folder.root() / "Tools.sblib").string())});
}

TEST(LibraryWorkshopShell, SheetCommandsPresentTheirSheetsAndLowerTheFlagOnClose)
{
    LibraryBuilderWorkspace workshop;
    workshop.show();
    QPointer<QDialog> made;
    // The factory's dialog is shown by the workshop. QPointer turns null if the dialog is deleted,
    // so the checks below see only a live dialog.
    workshop.makeNativeLibraryManager = [&](LibraryBuilderWorkspace&) {
        made = new QDialog;
        return made.data();
    };
    post(orvLibraryBuilderManageNative);
    EXPECT_TRUE(workshop.state().showingNativeLibraryManager);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(made->minimumSize(), QSize(620, 420));
    // Rejecting the dialog lowers showingNativeLibraryManager, so the flag follows the dialog
    // closing, not only a command.
    made->reject();
    EXPECT_FALSE(workshop.state().showingNativeLibraryManager);

    bool saved = false;
    workshop.saveDictionaryDescriptions = [&] { saved = true; };
    // The hook has run by the time post returns, since saved is checked straight after.
    post(orvLibraryBuilderSaveDictionary);
    EXPECT_TRUE(saved);
}
