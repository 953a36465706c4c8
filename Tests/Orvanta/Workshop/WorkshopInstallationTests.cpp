// The workshop inside a main window: the handlers the window gives it and the window's catalog.
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/WorkshopInstallation.hpp"
#include "Workshop/WorkshopTestSupport.hpp"

#include "LibraryCatalog/LibraryCatalogStore.hpp"
#include "Shell/OrvantaMainWindow.hpp"

using namespace WorkshopTesting;
namespace fs = std::filesystem;

// Installing into a main window wires the window's handlers. The workshop is enabled only while
// libraryBuilder is the selected workspace. A save writes into the window's catalog directory and
// sets the window's status, and catalog changes and page updates flow back into window state.
TEST(WorkshopInstallation, TheWindowsHandlersReachItsCatalogAndState)
{
    OrvantaMainWindow window;
    LibraryBuilderWorkspace* workshop = WorkshopInstallation::install(window);
    OrvantaMainWindowState& state = window.state();
    ASSERT_NE(state.libraryCatalog, nullptr);
    EXPECT_FALSE(workshop->isEnabled()); // the code editor is shown
    state.set(state.selectedWorkspace, OrvantaWorkspace::libraryBuilder, OrvantaStateField::selectedWorkspace);
    EXPECT_TRUE(workshop->isEnabled());
    EXPECT_TRUE(workshop->inputs().isActive);

    const QString returned = workshop->inputs().onSaved(dictionary("Wired Test", {entry("WiredTest", "Ping")}));
    // The expected file name replaces the space in the manifest name "Wired Test" with a hyphen.
    const fs::path file = state.libraryCatalog->directoryURL() / "Wired-Test.sblibrary.json";
    EXPECT_EQ(returned, "Saved Wired Test · 1 entries");
    EXPECT_EQ(state.statusMessage, "Saved Wired Test · 1 entries");
    EXPECT_TRUE(state.collapsedLibrarySections.count("WiredTest"));
    EXPECT_TRUE(fs::exists(file));

    // A catalog change made elsewhere reaches the window through onCatalogChanged.
    fs::remove(file);
    // Emptying the set first means the "TextWindow" entry found afterwards can only have come from
    // the onCatalogChanged handler.
    state.collapsedLibrarySections.clear();
    workshop->inputs().onCatalogChanged();
    EXPECT_TRUE(std::none_of(state.libraryCatalog->entries().begin(), state.libraryCatalog->entries().end(),
                             [](const BasicLibraryEntry& entry) { return entry.library == "WiredTest"; }));
    EXPECT_TRUE(state.collapsedLibrarySections.count("TextWindow"));

    // The page chosen inside the workshop must be mirrored into the window state as the string
    // "build".
    workshop->update(
        [](LibraryWorkshopState& workshopState) { workshopState.selectedPage = LibraryWorkshopPage::build; });
    EXPECT_EQ(state.libraryBuilderPage, "build");
    EXPECT_FALSE(state.libraryBuilderHasPackage);
}
