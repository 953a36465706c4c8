// The pieces of the application entry: the window registry, the launch mode and the shortcuts
// of the main window.
#include "ShellTestSupport.hpp"

#include "Shell/OrvantaCommandBar.hpp"
#include "Shell/OrvantaDocumentTabBar.hpp"
#include "Shell/OrvantaEditorWorkspace.hpp"
#include "Shell/OrvantaExecutionButtonLabel.hpp"
#include "Shell/OrvantaInstanceChannel.hpp"
#include "Shell/OrvantaLaunchMode.hpp"
#include "Shell/OrvantaMainWindow.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaWindowRegistry.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

TEST(WindowRegistry, OpeningAnOpenWindowRaisesItInsteadOfMakingAnother)
{
    // Registers the shell's window kinds in the shared registry before any of them is opened.
    registerOrvantaShellWindows();
    OrvantaWindowRegistry& registry = OrvantaWindowRegistry::shared();
    QWidget* first = registry.openWindow("privacy-permissions");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Privacy & Permissions");
    EXPECT_EQ(first->size(), QSize(620, 420));
    EXPECT_EQ(registry.openWindow("privacy-permissions"), first);
    first->close();
    // After close, the registry returns the same widget again instead of making a new one.
    EXPECT_EQ(registry.openWindow("privacy-permissions"), first) << "a closed single window is shown again";
    EXPECT_EQ(registry.openWindow("no-such-window"), nullptr);
    delete first;
    // Once the test has deleted the window, opening it again must still give a window.
    QWidget* fresh = registry.openWindow("privacy-permissions");
    EXPECT_NE(fresh, nullptr);
    delete fresh;
}

TEST(LaunchMode, OnlyABooleanTrueMakesTheStandaloneRunner)
{
    QTemporaryDir folder;
    struct Case {
        const char* json;
        bool standalone;
        const char* name;
    } cases[] = {{R"({"ORVStandaloneApplication": true, "CFBundleDisplayName": "Maze"})", true, "Maze"},
                 {R"({"ORVStandaloneApplication": "true"})", false, "Orvanta"},
                 {R"({"ORVStandaloneApplication": 1})", false, "Orvanta"},
                 {R"({})", false, "Orvanta"},
                 {"not json", false, "Orvanta"}};
    for (const Case& c : cases) {
        writeBytes(folder.filePath("Info.json"), c.json);
        const OrvantaLaunchMode mode = OrvantaLaunchMode::fromInfoFile(folder.filePath("Info.json"));
        EXPECT_EQ(mode.isStandalone, c.standalone) << c.json;
        EXPECT_EQ(mode.displayName, c.name) << c.json;
    }
    EXPECT_FALSE(OrvantaLaunchMode::fromInfoFile(folder.filePath("missing.json")).isStandalone);
    EXPECT_FALSE(OrvantaLaunchMode::current().isStandalone) << "the test binary is the editor";
}

TEST(InstanceChannel, ASecondListenerDoesNotTakeOverALiveInstance)
{
    QTemporaryDir folder;
    const QString socket = folder.filePath("instance.socket");
    OrvantaInstanceChannel first(socket);
    ASSERT_TRUE(first.listen());
    // The first channel already listens on this socket, so the second must refuse to take it over.
    OrvantaInstanceChannel second(socket);
    EXPECT_FALSE(second.listen());
    QStringList received;
    QObject::connect(&first, &OrvantaInstanceChannel::openRequested,
                     [&](const QStringList& paths) { received = paths; });
    // The second channel passes the paths to the live first one; the signal arrives
    // asynchronously, so the check waits up to 10 seconds.
    ASSERT_TRUE(second.handOff({"/tmp/a.sb"}));
    QTRY_COMPARE_WITH_TIMEOUT(received, QStringList{"/tmp/a.sb"}, 10000);
}

TEST(MainWindowControls, FileShortcutsAndTheDirtyTabCloseAlert)
{
    OrvantaMainWindow window(std::make_unique<ScriptedDocumentDialogs>());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The offscreen platform maps no shortcuts; the end-to-end test presses them for real.
    EXPECT_EQ(window.commandBar()->newButton()->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(window.commandBar()->openButton()->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(window.commandBar()->saveButton()->shortcut(), QKeySequence("Ctrl+S"));
    // New adds "Untitled 2.sb" beside the tab the window opens with.
    window.commandBar()->newButton()->click();
    EXPECT_EQ(window.editorWorkspace()->tabBar()->tabTitles(), (QStringList{"Untitled.sb", "Untitled 2.sb"}));
    EXPECT_EQ(window.state().output, QStringList{"Created a new document tab."});

    // Changes the source of the active tab, the new one, so that closing it asks first.
    window.actions().setActiveEditorSource("changed");
    QToolButton* close = nullptr;
    // Each tab's close button is found by its "Close <title>" tooltip.
    for (QToolButton* button : window.editorWorkspace()->tabBar()->findChildren<QToolButton*>())
        if (button->toolTip() == "Close Untitled 2.sb") close = button;
    ASSERT_NE(close, nullptr);
    close->click();
    QMessageBox* alert = window.visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Close this document without saving?");
    EXPECT_EQ(alert->informativeText(), "The unsaved BASIC source will be lost.");
    QPushButton* discard = nullptr;
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == "Discard Changes") discard = qobject_cast<QPushButton*>(button);
    ASSERT_NE(discard, nullptr);
    discard->click();
    // The tab closes after the alert is answered, so the check waits for the list to shrink.
    QTRY_COMPARE(window.editorWorkspace()->tabBar()->tabTitles(), QStringList{"Untitled.sb"});
    EXPECT_EQ(window.statusText(), "Closed document tab");
}

TEST(ExecutionButtonLabel, StylesAButtonWithItsTitleAndFixedHeight)
{
    QPushButton button;
    // Title, icon name, palette colour and a size of 14.
    const OrvantaExecutionButtonLabel label{"Run", "play.fill", OrvantaPalette::green, 14};
    label.apply(button);
    EXPECT_EQ(button.text(), "Run");
    // The height is fixed at 39.
    EXPECT_EQ(button.height(), 39);
    EXPECT_FALSE(button.icon().isNull());
    // The minimum width is at least the width of the title text, so the title is never cut off.
    EXPECT_GE(button.minimumWidth(), button.fontMetrics().horizontalAdvance("Run")) << "the title is never cut";
    EXPECT_TRUE(button.styleSheet().contains(OrvantaPalette::green.name()));
}
