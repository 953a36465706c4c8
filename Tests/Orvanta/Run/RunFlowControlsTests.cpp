// The run flow's controls in the main window: the Output button, the Windows menu's dock toggle,
// the Output panel in its slot and the program and settings windows of the registry.
#include "Run/OutputCommandButton.hpp"
#include "Run/OutputPanel.hpp"
#include "Run/ProgramWindowModeMenu.hpp"
#include "Run/ProgramWindows.hpp"
#include "Run/RunFlowTestSupport.hpp"
#include "Run/RuntimeSettingsDialog.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSidePanelHost.hpp"
#include "Shell/OrvantaWindowRegistry.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

TEST(RunFlowControls, TheOutputButtonSelectsTheOutputPanel)
{
    RunFlowWindow run;
    auto* button = run.window->findChild<OutputCommandButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), run.window->outputButtonSlot());
    // Starts from the Files panel so the click has a change to make, and the button must not yet
    // carry the blue selection colour.
    run.state().set(run.state().selectedPanel, OrvantaPanel::files, OrvantaStateField::selectedPanel);
    EXPECT_FALSE(button->styleSheet().contains(OrvantaPalette::css(OrvantaPalette::blue)));
    button->click();
    EXPECT_EQ(run.state().selectedPanel, OrvantaPanel::output);
    EXPECT_TRUE(button->styleSheet().contains(OrvantaPalette::css(OrvantaPalette::blue)));
    // After the click the Output panel sits inside its slot and the side panel host shows that
    // slot.
    EXPECT_NE(run.window->outputPanelSlot()->findChild<OutputPanel*>(), nullptr);
    EXPECT_EQ(run.window->sidePanelHost()->currentPanel(), run.window->outputPanelSlot());

    // Cleared: the empty state with its symbol.
    auto* panel = run.window->outputPanelSlot()->findChild<OutputPanel*>();
    // Clearing empties the output, so the empty-state symbol, found by its accessible name, must
    // be shown with a loaded pixmap.
    panel->clearButton()->click();
    QLabel* symbol = nullptr;
    for (QLabel* label : panel->findChildren<QLabel*>())
        if (label->accessibleName() == "Output is empty") symbol = label;
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(symbol->isVisible());
    EXPECT_FALSE(symbol->pixmap().isNull());
    // mkpath creates the screenshot folder when it is absent; the grab of the side panel host is
    // saved there for inspection.
    QDir().mkpath(ORV_SCREENSHOT_DIR);
    run.window->sidePanelHost()->grab().save(ORV_SCREENSHOT_DIR "/run-flow-output-empty.png");
}

TEST(RunFlowControls, TheDockToggleIsSharedByBothWindowsMenus)
{
    RunFlowWindow run;
    auto* menu = run.window->findChild<ProgramWindowModeMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->toolTip(), "Choose separate or docked program windows");
    // The menu's dock action is the very QAction listed in the Windows menu, so its checked state
    // is shared by both menus.
    QAction* dock = menu->dockAction();
    EXPECT_EQ(dock->text(), "Dock program windows in IDE");
    EXPECT_TRUE(run.window->windowsMenu()->actions().contains(dock));
    EXPECT_FALSE(dock->isChecked());
    // Triggering sets dockProgramWindows, but the dock slot stays hidden because no program is
    // running.
    dock->trigger();
    EXPECT_TRUE(run.state().dockProgramWindows);
    // Switched on while nothing runs: no pane until the next run.
    EXPECT_FALSE(run.window->programWindowDockSlot()->isVisible());
    // Clearing the flag through state().set unchecks the action, so the action follows the state
    // as well as setting it.
    run.state().set(run.state().dockProgramWindows, false, OrvantaStateField::dock);
    EXPECT_FALSE(dock->isChecked());
}

TEST(RunFlowControls, ADockedRunWithoutWindowNamespacesShowsNoPane)
{
    RunFlowWindow run;
    run.state().set(run.state().dockProgramWindows, true, OrvantaStateField::dock);
    // A program using neither window namespace keeps the dock slot hidden; the next run uses only
    // TextWindow, so the graphics view stays hidden, the text view takes the height and no
    // separate window is opened.
    ASSERT_TRUE(run.runToEnd("x = 1\n"));
    EXPECT_FALSE(run.window->programWindowDockSlot()->isVisible());
    ASSERT_TRUE(run.runToEnd("TextWindow.WriteLine(1)\n"));
    EXPECT_TRUE(run.window->programWindowDockSlot()->isVisible());
    auto* dock = run.window->findChild<ProgramWindowsDock*>();
    EXPECT_FALSE(dock->graphicsWindowView()->isVisible());
    EXPECT_GT(dock->textWindowView()->height(), 250); // the whole height below the header
    EXPECT_TRUE(run.openedWindows.isEmpty());
}

TEST(RunFlowControls, TheRegistryOpensTheProgramAndSettingsWindows)
{
    // Registers the program windows with the shared registry so they can be opened by id.
    ProgramWindows::shared().registerWindows();
    OrvantaWindowRegistry& registry = OrvantaWindowRegistry::shared();
    QWidget* settings = registry.openWindow("settings");
    ASSERT_NE(qobject_cast<RuntimeSettingsDialog*>(settings), nullptr);
    // A second openWindow for the same id returns the same widget instead of building another.
    EXPECT_EQ(registry.openWindow("settings"), settings); // raised, not made again
    ProgramWindows::open("text-window");
    ProgramWindows::open("graphics-window");
    EXPECT_NE(qobject_cast<TextWindowWindow*>(registry.window("text-window")), nullptr);
    EXPECT_NE(qobject_cast<GraphicsWindowWindow*>(registry.window("graphics-window")), nullptr);
    // Closes all three windows so that later tests do not start with them open.
    for (const char* id : {"settings", "text-window", "graphics-window"}) registry.window(id)->close();

    // The Edit menu's "Settings…" opens it again.
    RunFlowWindow run;
    // The Edit menu is matched by its text with the mnemonic ampersand, and the item by its exact
    // text with the ellipsis character.
    QAction* item = nullptr;
    for (QAction* menu : run.window->menuBar()->actions())
        if (menu->text() == "&Edit")
            for (QAction* action : menu->menu()->actions())
                if (action->text() == "Settings…") item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->shortcut().isEmpty());
    // WindowShortcut context limits the shortcut to when the main window is active.
    EXPECT_EQ(item->shortcutContext(), Qt::WindowShortcut);
    item->trigger();
    EXPECT_TRUE(registry.window("settings")->isVisible());
    registry.window("settings")->close();
}

TEST(RunFlowControls, DockedViewsKeepTheirOwnColours)
{
    RunFlowWindow run;
    // A docked run of a TextWindow program puts the text view inside the main window, where it
    // must keep its own palette.
    run.state().set(run.state().dockProgramWindows, true, OrvantaStateField::dock);
    ASSERT_TRUE(run.runToEnd("TextWindow.WriteLine(\"docked\")\n"));
    TextWindowView* view = run.window->findChild<ProgramWindowsDock*>()->textWindowView();
    QLabel* title = nullptr;
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->text() == "TextWindow") title = label;
    ASSERT_NE(title, nullptr);
    // The dark view's light title, not the main window's dark text.
    EXPECT_EQ(title->palette().color(QPalette::WindowText), view->palette().color(QPalette::WindowText));
    // Lightness above 200 of 255 confirms that the title uses the view's light text colour.
    EXPECT_GT(title->palette().color(QPalette::WindowText).lightness(), 200);
}
