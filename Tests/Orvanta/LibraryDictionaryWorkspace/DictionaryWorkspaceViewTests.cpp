// The reference dictionary workspace as the user sees it: tabs, status bar, panes and the two
// close confirmations, on real widgets.
#include "LibraryDictionaryWorkspace/DictionaryTestSupport.hpp"

#include "LibraryDictionaryWorkspace/LibraryDictionaryWorkspace.hpp"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace DictionaryTesting;
namespace fs = std::filesystem;

namespace {

// Rows made while the workspace is shown appear once the event loop has run.
QStringList tabTitles(QWidget& root)
{
    QApplication::processEvents();
    QStringList titles;
    // A button counts only when neither it nor its parent row is hidden.
    for (auto* button : root.findChildren<QToolButton*>(QStringLiteral("dictionaryTabButton")))
        if (!button->isHidden() && !button->parentWidget()->isHidden()) titles << button->text();
    return titles;
}

// Returns the first widget with this name that is visible relative to root, or nullptr. Tests
// compare against null to assert that something is absent.
QWidget* visibleChild(QWidget& root, const QString& objectName)
{
    QApplication::processEvents();
    for (auto* widget : root.findChildren<QWidget*>(objectName))
        if (widget->isVisibleTo(&root)) return widget;
    return nullptr;
}

// Gives null both when no visible widget matches and when the match is not of the requested type.
template <class Widget> Widget* visible(QWidget& root, const QString& objectName)
{
    return qobject_cast<Widget*>(visibleChild(root, objectName));
}

} // namespace

TEST(DictionaryWorkspaceView, AFreshWorkspaceShowsOneSavedTabAndTheEmptyMemberList)
{
    LibraryDictionaryWorkspace workspace(true, nullptr);
    workspace.resize(1040, 700);
    workspace.show();
    EXPECT_EQ(tabTitles(workspace), QStringList{"NewLibrary.sblibrary.json"});
    EXPECT_EQ(visibleChild(workspace, "unsavedDot"), nullptr);
    EXPECT_EQ(labelText(workspace, "dictionaryStatus"), "Create or open a library dictionary.");
    EXPECT_EQ(workspace.findChild<QLabel*>("statusDot")->accessibleName(), "Saved");
    EXPECT_EQ(labelText(workspace, "dictionaryMemberTotal"), "0 members");
    EXPECT_EQ(labelText(workspace, "memberCount"), "0");
    EXPECT_NE(visibleChild(workspace, "noMembers"), nullptr);
    EXPECT_FALSE(visibleChild(workspace, "unsavedBadge"));
    EXPECT_FALSE(workspace.findChild<QPushButton*>("addSelectedBaseEntries")->isEnabled());
    EXPECT_EQ(workspace.findChild<QPushButton*>("doneDictionaries")->accessibleName(),
              "Done. Close Reference Dictionaries");

    // Passing false as the first argument leaves the whole workspace disabled.
    LibraryDictionaryWorkspace inactive(false, nullptr);
    EXPECT_FALSE(inactive.isEnabled());
}

TEST(DictionaryWorkspaceView, TickingRowsAndEditingFieldsChangeTheActiveDictionary)
{
    LibraryDictionaryWorkspace workspace(true, nullptr);
    workspace.resize(1040, 700);
    workspace.show();
    // Base rows are named "baseEntry:" plus the catalogue id. Clicking a row ticks it, which
    // enables the add button.
    auto* row = visibleChild(workspace, "baseEntry:Array.GetValue");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    auto* add = workspace.findChild<QPushButton*>("addSelectedBaseEntries");
    EXPECT_TRUE(add->isEnabled());
    add->click();
    EXPECT_EQ(labelText(workspace, "dictionaryStatus"), "Added 1 reference member(s).");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(labelText(workspace, "memberCount"), "1");
    EXPECT_EQ(labelText(workspace, "dictionaryMemberTotal"), "1 members");
    EXPECT_EQ(visibleChild(workspace, "noMembers"), nullptr);
    EXPECT_TRUE(visibleChild(workspace, "unsavedBadge"));
    EXPECT_NE(visibleChild(workspace, "unsavedDot"), nullptr);
    EXPECT_EQ(workspace.findChild<QLabel*>("statusDot")->accessibleName(), "Unsaved changes");

    // The form, typed into.
    QTest::keyClicks(visible<QLineEdit>(workspace, "newMemberName"), "Clear");
    QTest::keyClicks(visible<QLineEdit>(workspace, "newMemberSignature"), "Clear()");
    visible<QPushButton>(workspace, "addMember")->click();
    EXPECT_EQ(labelText(workspace, "dictionaryStatus"), "Added MyLibrary.Clear.");
    EXPECT_EQ(visible<QLineEdit>(workspace, "newMemberName")->text(), "");
    EXPECT_EQ(visible<QLineEdit>(workspace, "newMemberNamespace")->text(), "MyLibrary");

    // Removing both members shows the empty list again.
    auto* remove = visible<QToolButton>(workspace, "removeMember");
    ASSERT_NE(remove, nullptr);
    // The first remove button belongs to the first member, the copied Array.GetValue.
    EXPECT_EQ(remove->toolTip(), "Remove Array.GetValue");
    remove->click();
    // Events are processed after the first removal so the next lookup finds the rebuilt row's
    // button.
    QApplication::processEvents();
    visible<QToolButton>(workspace, "removeMember")->click();
    EXPECT_EQ(labelText(workspace, "memberCount"), "0");
    EXPECT_NE(visibleChild(workspace, "noMembers"), nullptr);

    // The name typed away and back again: saved once more.
    auto* name = visible<QLineEdit>(workspace, "dictionaryName");
    // Backspace turns "NewLibrary" into "NewLibrar". Typing "y" restores the saved name, so the
    // badge disappears and the title returns.
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(workspace.state().activeDocument().manifest.name, "NewLibrar");
    QTest::keyClicks(name, "y");
    EXPECT_FALSE(visibleChild(workspace, "unsavedBadge"));
    EXPECT_EQ(tabTitles(workspace), QStringList{"NewLibrary.sblibrary.json"});
}

TEST(DictionaryWorkspaceView, OpenAndSaveGoThroughTheirFileChoosers)
{
    Folder folder;
    const fs::path existing = folder / "Shapes.sblibrary.json";
    dictionary("Shapes", {member("Shapes", "Draw")}).write(existing);
    LibraryDictionaryWorkspace workspace(true, [](const BasicLibraryManifest& manifest) {
        return QString::fromStdString("Saved " + manifest.name + " · 1 entries");
    });
    workspace.show();
    int opened = 0;
    // The hook stands in for the open-file panel, and the counter shows that the button called it
    // exactly once.
    workspace.chooseDictionaryToOpen = [&]() -> std::optional<fs::path> {
        ++opened;
        return existing;
    };
    workspace.findChild<QPushButton*>("openDictionary")->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(tabTitles(workspace), (QStringList{"NewLibrary.sblibrary.json", "Shapes.sblibrary.json"}));
    EXPECT_EQ(labelText(workspace, "dictionaryStatus"), "Opened Shapes.sblibrary.json.");

    // The opened dictionary already has its file, so a save must not call this hook. If it does,
    // the test fails.
    workspace.chooseSaveLocation = [](const QString&) -> std::optional<fs::path> {
        ADD_FAILURE() << "a saved dictionary asked for a location";
        return std::nullopt;
    };
    auto* version = visible<QLineEdit>(workspace, "dictionaryVersion");
    // Selecting all first makes the typed text replace the old version instead of being appended
    // to it.
    version->selectAll();
    QTest::keyClicks(version, "2.0.1");
    workspace.findChild<QPushButton*>("saveDictionary")->click();
    EXPECT_EQ(labelText(workspace, "dictionaryStatus"), "Saved Shapes · 1 entries");
    EXPECT_EQ(BasicIntelliSense::loadManifest(existing).version, "2.0.1");
}

TEST(DictionaryWorkspaceView, ClosingAnUnsavedTabAsksFirst)
{
    LibraryDictionaryWorkspace workspace(true, nullptr);
    workspace.show();
    workspace.state().setName("Draft");
    auto* close = visible<QToolButton>(workspace, "closeDictionaryTab");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), "Close Draft.sblibrary.json");
    close->click();
    QMessageBox* alert = shownBox("closeDictionaryAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Close this library without saving?");
    EXPECT_EQ(alert->informativeText(), "The unsaved dictionary changes will be lost.");
    // Cancel keeps the tab, still unsaved and retitled "Draft", and forgets the pending close.
    press(alert, "Cancel");
    EXPECT_EQ(tabTitles(workspace), QStringList{"Draft.sblibrary.json"});
    EXPECT_FALSE(workspace.state().pendingCloseID());

    visible<QToolButton>(workspace, "closeDictionaryTab")->click();
    // Discarding closes the only tab, so a fresh NewLibrary tab replaces it.
    press(shownBox("closeDictionaryAlert"), "Discard Changes");
    EXPECT_EQ(tabTitles(workspace), QStringList{"NewLibrary.sblibrary.json"});
    EXPECT_EQ(labelText(workspace, "dictionaryStatus"), "Closed library tab.");
}

TEST(DictionaryWorkspaceView, DoneClosesAtOnceOrAfterTheUserAgrees)
{
    // makeSheet wraps a workspace in a dialog. The QPointer becomes null once that dialog is
    // deleted, which is how the test sees it go away.
    auto* sheet = LibraryDictionaryWorkspace::makeSheet(nullptr, nullptr);
    sheet->open();
    QPointer<QDialog> guard(sheet);
    EXPECT_GE(sheet->minimumWidth(), 1040);
    EXPECT_GE(sheet->minimumHeight(), 700);
    auto* workspace = sheet->findChild<LibraryDictionaryWorkspace*>();
    ASSERT_NE(workspace, nullptr);
    workspace->state().setName("Draft");
    QSignalSpy dismissed(workspace, &LibraryDictionaryWorkspace::dismissRequested);

    workspace->findChild<QPushButton*>("doneDictionaries")->click();
    QMessageBox* confirmation = shownBox("closeDictionariesConfirmation");
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->text(), "Close Reference Dictionaries?");
    EXPECT_EQ(
        confirmation->informativeText(),
        "One or more reference dictionaries have unsaved changes. Choose Keep Working to save them first, or close "
        "without saving.");
    // Keep Working emits no dismissal, leaves the edit in place and keeps the sheet open.
    press(confirmation, "Keep Working");
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_EQ(workspace->state().activeDocument().manifest.name, "Draft");
    EXPECT_TRUE(sheet->isVisible());

    // Escape on the sheet asks the same question.
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_NE(shownBox("closeDictionariesConfirmation"), nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // Closing without saving emits one dismissal. The sheet's deletion is then awaited through the
    // event loop for up to 20000 ms.
    press(shownBox("closeDictionariesConfirmation"), "Close Without Saving");
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 20000));

    // With nothing unsaved, Done closes without asking.
    LibraryDictionaryWorkspace saved(true, nullptr);
    QSignalSpy closed(&saved, &LibraryDictionaryWorkspace::dismissRequested);
    saved.findChild<QPushButton*>("doneDictionaries")->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(shownBox("closeDictionariesConfirmation"), nullptr);
}
