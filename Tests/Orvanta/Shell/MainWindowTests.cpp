// The main window as a user first sees it, and what its controls change.
#include "ShellTestSupport.hpp"

#include "Editor/BasicCodeEditorHandle.hpp"
#include "Foundation/BasicOrvantaVersion.hpp"
#include "Shell/OrvantaCommandBar.hpp"
#include "Shell/OrvantaDocumentTabBar.hpp"
#include "Shell/OrvantaEditorWorkspace.hpp"
#include "Shell/OrvantaMainWindow.hpp"
#include "Shell/OrvantaPlatformWording.hpp"
#include "Shell/OrvantaQuickHelpPanel.hpp"
#include "Shell/OrvantaShortcutText.hpp"
#include "Shell/OrvantaSidePanelHost.hpp"
#include "Shell/OrvantaSymbols.hpp"
#include "Shell/PanelResizeHandle.hpp"

#include <gtest/gtest.h>

#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
// Hands a ScriptedDocumentDialogs to the window, which owns it through the unique_ptr, and keeps a
// raw pointer for scripting. dialogs is declared before window, so it is set before the window is
// built from it.
struct ShownWindow {
    ShownWindow() : dialogs(new ScriptedDocumentDialogs), window(std::unique_ptr<OrvantaDocumentDialogs>(dialogs))
    {
        window.show();
        // The window is shown and exposed before the tests check focus, visibility or geometry.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The live text view behind the state's editor handle.
    QPlainTextEdit* editorView() { return window.state().editorHandle->textView(); }

    ScriptedDocumentDialogs* dialogs;
    OrvantaMainWindow window;
};
} // namespace

TEST(MainWindow, ANewWindowShowsTheGreetingDocumentReadyAtLineOneWithQuickHelp)
{
    ShownWindow shown;
    OrvantaMainWindow& window = shown.window;
    const OrvantaMainWindowState& state = window.state();

    EXPECT_EQ(window.windowTitle(), "Orvanta");
    EXPECT_EQ(window.size(), QSize(1240, 800));
    EXPECT_EQ(window.minimumSize(), QSize(980, 680));
    ASSERT_EQ(state.editorDocuments.size(), 1u);
    const EditorDocument& document = state.editorDocuments.front();
    EXPECT_EQ(document.name, "Untitled.sb");
    EXPECT_EQ(document.source, "' Hello, world! - Didir Odizu style\nTextWindow.WriteLine(\"Hello, world!\")");
    // 73 characters: 35 for the comment line, 1 for the newline and 37 for the WriteLine call.
    EXPECT_EQ(document.source.size(), 73);
    EXPECT_FALSE(document.isDirty());
    EXPECT_EQ(state.selectedEditorDocumentID, document.id) << "the window selects the first document when it appears";
    EXPECT_EQ(window.editorWorkspace()->tabBar()->tabTitles(), QStringList{"Untitled.sb"});
    EXPECT_EQ(window.editorWorkspace()->headerTitle(), "Untitled.sb");
    EXPECT_FALSE(window.editorWorkspace()->headerShowsUnsavedDot());
    ASSERT_NE(shown.editorView(), nullptr);
    EXPECT_EQ(shown.editorView()->toPlainText(), document.source);

    EXPECT_EQ(window.statusText(), "Ready");
    EXPECT_EQ(window.cursorText(), "Ln 1, Col 1");
    // The version line joins the application name and the display version with a middle dot.
    EXPECT_EQ(window.versionText(), QString::fromStdString("Orvanta · " + BasicOrvantaVersion::displayVersion()));
    EXPECT_EQ(
        state.output,
        (QStringList{"Your program output will appear here.", "Choose Run when you are ready to try your code."}));
    EXPECT_EQ(state.selectedPanel, OrvantaPanel::help);
    EXPECT_EQ(window.sidePanelHost()->currentPanel(), window.sidePanelHost()->quickHelpPanel());
    EXPECT_TRUE(window.sidePanelHost()->tabButton(OrvantaPanel::help)->isChecked());
    EXPECT_FALSE(window.sidePanelHost()->tabButton(OrvantaPanel::output)->isChecked());
    // The collapsed set is not empty, and it includes TextWindow.
    EXPECT_FALSE(state.collapsedLibrarySections.empty()) << "every standard library starts collapsed";
    EXPECT_TRUE(state.collapsedLibrarySections.count("TextWindow"));
}

TEST(MainWindow, TheSlotsForLaterPartsAreEmptyContainersAndTheDockStaysHiddenWithoutAProgramWindow)
{
    ShownWindow shown;
    OrvantaMainWindow& window = shown.window;
    // Every slot for later content must exist with a layout that is present but empty.
    for (QWidget* slot : {window.executionGroupSlot(), window.windowModeMenuSlot(), window.outputButtonSlot(),
                          window.programWindowDockSlot(), window.outputPanelSlot(), window.librariesPanelSlot(),
                          window.debugPanelSlot(), window.libraryBuilderSlot(), window.libraryBuilderRibbonSlot()}) {
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->layout(), nullptr) << slot->objectName().toStdString();
        EXPECT_EQ(slot->layout()->count(), 0) << slot->objectName().toStdString();
    }
    ASSERT_NE(window.windowsMenu(), nullptr);
    EXPECT_FALSE(window.programWindowDockSlot()->isVisible());

    OrvantaMainWindowState& state = window.state();
    // The chained assignment sets both docking flags; touch then tells the window that the dock
    // field changed.
    state.dockProgramWindows = state.activeDockMode = true;
    state.touch(OrvantaStateField::dock);
    // The dock stays hidden until the program also uses a graphics window.
    EXPECT_FALSE(window.programWindowDockSlot()->isVisible()) << "docking chosen, but no program window used";
    state.programUsesGraphicsWindow = true;
    state.touch(OrvantaStateField::dock);
    EXPECT_TRUE(window.programWindowDockSlot()->isVisible());
    // Once shown, the dock is 340 pixels wide.
    EXPECT_EQ(window.programWindowDockSlot()->width(), 340);
}

TEST(MainWindow, TheMenusOfferNoNewItemAndTheThreeCaretCommands)
{
    ShownWindow shown;
    QStringList fileItems, editItems;
    for (QAction* menu : shown.window.menuBar()->actions()) {
        // The reference is picked before the filter below, so it only matters for File and Edit.
        QStringList& items = menu->text() == "&File" ? fileItems : editItems;
        if (menu->text() != "&File" && menu->text() != "&Edit") continue;
        for (QAction* item : menu->menu()->actions())
            if (!item->isSeparator()) items.append(item->text());
    }
    EXPECT_FALSE(fileItems.contains("New"));
    EXPECT_FALSE(fileItems.isEmpty());
    // mid takes the last three Edit items.
    EXPECT_EQ(editItems.mid(editItems.size() - 3),
              (QStringList{"Add Caret Above", "Add Caret Below", "Split Selection into Lines"}));
    // Without a focused code editor the commands do nothing (and do not crash).
    for (QAction* menu : shown.window.menuBar()->actions())
        if (menu->text() == "&Edit")
            for (QAction* item : menu->menu()->actions())
                if (item->text().contains("Caret") || item->text().startsWith("Split")) item->trigger();
    // The greeting is unchanged, so the commands did nothing without an editor.
    EXPECT_EQ(shown.window.state().editorDocuments.front().source, EditorDocument::helloWorldSource());
}

TEST(MainWindow, TheEditMenuNamesTheStepUndoTakesBack)
{
    ShownWindow shown;
    QMenu* edit = nullptr;
    for (QAction* menu : shown.window.menuBar()->actions())
        if (menu->text() == "&Edit") edit = menu->menu();
    ASSERT_NE(edit, nullptr);
    // aboutToShow is emitted by hand so the menu updates its first action's text, as it does
    // before opening.
    auto undoText = [&] {
        Q_EMIT edit->aboutToShow();
        return edit->actions().front()->text();
    };
    QPlainTextEdit* view = shown.editorView();
    view->setFocus();
    // The undo text is checked only once the editor really has focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, 5000));
    EXPECT_EQ(undoText(), "Undo") << "nothing typed yet";
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view, "x");
    EXPECT_EQ(undoText(), "Undo Typing");
    // Triggering the first Edit item undoes the typed x and brings back the greeting.
    edit->actions().front()->trigger();
    EXPECT_EQ(shown.window.state().editorDocuments.front().source, EditorDocument::helloWorldSource());
    EXPECT_EQ(undoText(), "Undo");
}

TEST(MainWindow, TypingUpdatesTheDocumentTheDirtyMarksAndTheCaretPosition)
{
    ShownWindow shown;
    QPlainTextEdit* view = shown.editorView();
    view->setFocus();
    view->moveCursor(QTextCursor::End);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, "x");
    const OrvantaMainWindowState& state = shown.window.state();
    EXPECT_TRUE(state.editorDocuments.front().source.endsWith("\nx"));
    EXPECT_TRUE(shown.window.editorWorkspace()->headerShowsUnsavedDot());
    EXPECT_EQ(shown.window.cursorText(), "Ln 3, Col 2");
    QTest::keyClick(view, Qt::Key_Backspace);
    // Two backspaces remove x and the newline. The text again equals the saved text, so the
    // document counts as clean, although it was edited four times.
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_FALSE(state.editorDocuments.front().isDirty()) << "edited back to the saved text";
    EXPECT_FALSE(shown.window.editorWorkspace()->headerShowsUnsavedDot());
}

TEST(MainWindow, SnippetsAndQuickHelpInsertAtTheSelectionAndReportIt)
{
    ShownWindow shown;
    OrvantaMainWindowState& state = shown.window.state();
    QPlainTextEdit* view = shown.editorView();
    // With everything selected, the insertion replaces the whole greeting.
    view->selectAll();
    shown.window.sidePanelHost()->quickHelpPanel()->insertFirstProgramButton()->click();
    EXPECT_EQ(state.editorDocuments.front().source, "TextWindow.WriteLine(\"Hello, world!\")\n");
    EXPECT_EQ(shown.window.statusText(), "First program inserted. Press Run to try it.");
    // The inserted text is consumed, so no pending snippet remains.
    EXPECT_FALSE(state.pendingSnippet.has_value());

    QMenu* menu = shown.window.commandBar()->snippetMenuButton()->menu();
    QAction* forLoop = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "For Loop") forLoop = action;
    ASSERT_NE(forLoop, nullptr);
    // The snippet menu holds exactly ten actions.
    ASSERT_EQ(menu->actions().size(), 10);
    forLoop->trigger();
    const QString once = state.editorDocuments.front().source;
    forLoop->trigger();
    EXPECT_EQ(shown.window.statusText(), "Inserted snippet: For Loop");
    // The same snippet is inserted again on the second trigger, not suppressed.
    EXPECT_GT(state.editorDocuments.front().source.size(), once.size()) << "the same snippet inserts twice";
}

TEST(MainWindow, TheAboutAlertClosesWithItsOnlyButton)
{
    ShownWindow shown;
    shown.window.commandBar()->aboutButton()->click();
    QMessageBox* alert = shown.window.visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Orvanta");
    EXPECT_EQ(alert->informativeText(),
              "A modern, compatibility-first home for Didir Odizu programs. Built for Linux, with room to grow.");
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().front()->text(), "Lovely");
    // Clicking the single button closes the alert and changes no documents.
    alert->buttons().front()->click();
    EXPECT_FALSE(shown.window.state().showingAbout);
    EXPECT_EQ(shown.window.state().editorDocuments.size(), 1u);
}

TEST(MainWindow, TheLibraryBuilderKeepsTheTypedTextAndSwapsTheCommandGroup)
{
    ShownWindow shown;
    OrvantaMainWindow& window = shown.window;
    QPlainTextEdit* view = shown.editorView();
    view->setFocus();
    QTest::keyClicks(view, "abc");
    // Switching workspaces must not lose the text typed into the editor.
    window.workspaceTab(OrvantaWorkspace::libraryBuilder)->click();
    EXPECT_EQ(window.state().selectedWorkspace, OrvantaWorkspace::libraryBuilder);
    EXPECT_TRUE(window.state().editorDocuments.front().source.startsWith("abc"));
    EXPECT_FALSE(window.commandBar()->editorCommandControls()->isVisible());
    EXPECT_TRUE(window.commandBar()->libraryBuilderRibbonSlot()->isVisible());
    EXPECT_TRUE(window.commandBar()->aboutButton()->isVisible());
    window.workspaceTab(OrvantaWorkspace::editor)->click();
    EXPECT_TRUE(window.commandBar()->editorCommandControls()->isVisible());
}

TEST(CommandBar, ButtonsShowTheirShortcutsAndUploadTakesTheTitleWithoutSb)
{
    ShownWindow shown;
    OrvantaCommandBar* bar = shown.window.commandBar();
    EXPECT_EQ(bar->newButton()->toolTip(), "New (Ctrl+N)");
    EXPECT_EQ(bar->openButton()->toolTip(), "Open (Ctrl+O)");
    EXPECT_EQ(bar->saveButton()->toolTip(), "Save (Ctrl+S)");
    EXPECT_EQ(bar->permissionsButton()->toolTip(), "Manage library permissions");

    struct Case {
        const char* name;
        const char* title;
    } cases[] = {{"Untitled.sb", "Untitled"},
                 {"Untitled 2.sb", "Untitled 2"},
                 {"Maze.SB", "Maze"},
                 {"my.sb.backup.sb", "my.backup"},
                 {"Game.sb.bak.sb", "Game.bak"}};
    for (const Case& c : cases) EXPECT_EQ(OrvantaCommandBar::shareTitle(c.name), c.title) << c.name;

    OrvantaMainWindowState& state = shown.window.state();
    // The typed text stays unsaved; the upload must take it from the live document.
    QTest::keyClicks(shown.editorView(), "unsaved ");
    OrvantaCommandBar::beginCodeUpload(state, shown.window.actions());
    EXPECT_EQ(state.codeShareMode, BasicCodeSharingMode::upload);
    EXPECT_EQ(state.pendingShareTitle, "Untitled");
    EXPECT_TRUE(state.pendingShareSource.startsWith("unsaved ")) << "the live text, not the saved one";
}

TEST(ShellTables, ShortcutTextsPanelNamesAndSymbols)
{
    // The Mac glyphs become words: ⌘ Ctrl, ⇧ Shift, ⌃ Meta, ⌥ Alt, joined by +. The spaces around
    // "+ click" are dropped, while arrows and " / " are kept.
    const std::pair<const char*, const char*> shortcuts[] = {
        {"⌘N", "Ctrl+N"},       {"⌘⇧D", "Ctrl+Shift+D"},       {"⌃⌥Space", "Meta+Alt+Space"},
        {"⌘⌃G", "Ctrl+Meta+G"}, {"⌘⌥↑ / ↓", "Ctrl+Alt+↑ / ↓"}, {"⌘⌥ + click", "Ctrl+Alt+click"},
        {"⌘/", "Ctrl+/"}};
    for (const auto& [glyphs, text] : shortcuts)
        EXPECT_EQ(OrvantaShortcutText::display(QString::fromUtf8(glyphs)), QString::fromUtf8(text)) << glyphs;

    EXPECT_EQ(orvantaPanelFromRawValue("Quick Help"), OrvantaPanel::help);
    // Raw values must match exactly, so a lower-case title finds nothing.
    EXPECT_EQ(orvantaPanelFromRawValue("quick help"), std::nullopt);
    EXPECT_EQ(orvantaWorkspaceFromRawValue("Library Builder"), OrvantaWorkspace::libraryBuilder);
    QStringList titles;
    for (OrvantaPanel panel : allOrvantaPanels) titles.append(rawValue(panel));
    // allOrvantaPanels lists the five panels in this order.
    EXPECT_EQ(titles, (QStringList{"Output", "Libraries", "Quick Help", "Files", "Debug"}));

    for (const char* symbol : {"doc",
                               "folder",
                               "square.and.arrow.down",
                               "cloud",
                               "text.insert",
                               "hand.raised",
                               "info.circle",
                               "terminal",
                               "books.vertical",
                               "questionmark.circle",
                               "ladybug",
                               "function",
                               "doc.text",
                               "photo",
                               "curlybraces",
                               "doc.plaintext",
                               "folder.fill",
                               "arrow.clockwise",
                               "arrow.up.right.square",
                               "folder.badge.questionmark",
                               "xmark",
                               "plus"}) {
        // Every listed symbol must be shipped and render as a non-null 16-pixel pixmap.
        EXPECT_TRUE(OrvantaSymbols::isShipped(symbol)) << symbol;
        EXPECT_FALSE(OrvantaSymbols::pixmap(symbol, 16, Qt::black).isNull()) << symbol;
    }
}

TEST(ShellTables, PlatformWordingReplacesTheOtherDesktopsNames)
{
    // Finder, macOS, Mac and Keychain are replaced, while the Mac inside MacBook is left alone, so
    // only whole words are replaced.
    EXPECT_EQ(OrvantaPlatformWording::worded("Reveal project folder in Finder"),
              "Reveal project folder in file manager");
    EXPECT_EQ(OrvantaPlatformWording::worded("Built for macOS on this Mac, secrets in the Keychain."),
              "Built for Linux on this computer, secrets in the keyring.");
    EXPECT_EQ(OrvantaPlatformWording::worded("Release · Current Mac architecture, not a MacBook"),
              "Release · Current computer architecture, not a MacBook");
}

TEST(PanelResizeHandle, TheWidthIsClampedToItsRangeAndEachDragStartsFromTheCurrentWidth)
{
    struct Case {
        double start, translation;
        int direction;
        double expected;
    } cases[] = {{350, -500, -1, 560}, {350, 200, -1, 240},  {350, -50, -1, 400},
                 {340, 100, +1, 440},  {340, -200, +1, 250}, {340, 400, +1, 560}};
    for (const Case& c : cases)
        EXPECT_EQ(panelResizeWidth(c.start, c.translation, c.direction, {c.direction < 0 ? 240.0 : 250.0, 560}),
                  c.expected);

    double width = 350;
    // The handle reads and writes the width through the two callbacks, within 240 to 560, with
    // direction -1.
    PanelResizeHandle handle([&] { return width; }, [&](double w) { width = w; }, {240, 560}, -1);
    handle.resize(7, 100);
    handle.show();
    QTest::mousePress(&handle, Qt::LeftButton, {}, QPoint(3, 50));
    QTest::mouseMove(&handle, QPoint(3 - 100, 50));
    QTest::mouseRelease(&handle, Qt::LeftButton, {}, QPoint(3 - 100, 50));
    // A drag of 100 pixels to the left with direction -1 adds 100: 350 becomes 450.
    EXPECT_EQ(width, 450);
    // The second drag starts from the current width: 450 - 20 = 430.
    QTest::mousePress(&handle, Qt::LeftButton, {}, QPoint(3, 50));
    QTest::mouseMove(&handle, QPoint(3 + 20, 50));
    QTest::mouseRelease(&handle, Qt::LeftButton, {}, QPoint(3 + 20, 50));
    EXPECT_EQ(width, 430) << "the second drag measures from 450";
    EXPECT_EQ(handle.accessibleName(), "Resize panel");
    EXPECT_EQ(handle.toolTip(), "Drag to resize panel");
}
