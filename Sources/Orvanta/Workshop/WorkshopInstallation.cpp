/*
 * Wires the library workshop into the main window. It creates the shared library catalog once, a
 * host link that chooses and builds native packages, and the workshop with its sheets and input
 * callbacks, then adds the libraries panel and the command ribbon to their slots. The callbacks
 * capture the window state by reference, and the new objects are parented to the state, the window
 * or its slots. The workshop is active only while the library builder workspace is selected. Any
 * change to the catalog's entries folds every library section again.
 */
#include "Workshop/WorkshopInstallation.hpp"

#include "Workshop/LibrariesPanel.hpp"
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryHostLink.hpp"
#include "Workshop/LibraryWorkshopCommandRibbon.hpp"
#include "Workshop/WorkshopDictionarySheets.hpp"

#include "LibraryCatalog/LibraryCatalogStore.hpp"
#include "Shell/OrvantaMainWindow.hpp"

#include <QLayout>

namespace {

using Field = OrvantaStateField;

// Folds the section of every library in the catalog.
void collapseCatalogSections(OrvantaMainWindowState& state)
{
    // Starts from the current set, so sections folded earlier stay folded; a library with several
    // entries adds its name only once.
    std::set<QString> collapsed = state.collapsedLibrarySections;
    for (const BasicLibraryEntry& entry : state.libraryCatalog->entries())
        collapsed.insert(QString::fromStdString(entry.library));
    state.set(state.collapsedLibrarySections, collapsed, Field::collapsedLibrarySections);
}

void installCatalog(OrvantaMainWindowState& state)
{
    // A second call keeps the existing catalog, so it is never created twice.
    if (state.libraryCatalog) return;
    auto* catalog = new LibraryCatalogStore(LibraryCatalogStore::Locations::standard(), &state);
    state.libraryCatalog = catalog;
    // A change of the entries folds all sections again (a change of the message alone does not).
    auto shown = std::make_shared<std::vector<BasicLibraryEntry>>(catalog->entries());
    QObject::connect(catalog, &LibraryCatalogStore::changed, &state, [&state, catalog, shown] {
        if (catalog->entries() == *shown) return;
        *shown = catalog->entries();
        collapseCatalogSections(state);
    });
    // Folds once for the entries present at start-up.
    collapseCatalogSections(state);
}

} // namespace

LibraryBuilderWorkspace* WorkshopInstallation::install(OrvantaMainWindow& window)
{
    OrvantaMainWindowState& state = window.state();
    installCatalog(state);
    auto* hostLink = new LibraryHostLink(state, &window);
    state.chooseSwiftLibraryPackage = [hostLink] { hostLink->chooseSwiftLibraryPackage(); };

    auto* workshop = new LibraryBuilderWorkspace(window.libraryBuilderSlot());
    window.libraryBuilderSlot()->layout()->addWidget(workshop);
    WorkshopDictionarySheets::install(*workshop);
    LibraryWorkshopInputs& inputs = workshop->inputs();
    // The returned message is what the dictionary sheet's save callback passes back to the sheet.
    inputs.onSaved = [&state](const BasicLibraryManifest& manifest) {
        state.libraryCatalog->installOrReplace(manifest);
        state.set(state.statusMessage, state.libraryCatalog->message(), Field::statusMessage);
        collapseCatalogSections(state);
        return state.libraryCatalog->message();
    };
    // A reread catalog folds all sections, whether or not its entries changed.
    inputs.onCatalogChanged = [&state] {
        state.libraryCatalog->refresh();
        collapseCatalogSections(state);
    };
    inputs.onContextChanged = [&state](const QString& page, bool hasPackage, bool isSource) {
        state.libraryBuilderPage = page;
        state.libraryBuilderHasPackage = hasPackage;
        state.libraryBuilderIsSource = isSource;
        state.touch(Field::libraryBuilderContext);
    };
    inputs.onBuildSwiftLibrary = [hostLink](const std::optional<std::filesystem::path>& package,
                                            const QString& configuration) { hostLink->build(package, configuration); };
    // Captures the state by reference, so it reads the selected workspace at each call.
    const auto followWorkspace = [workshop, &state] {
        workshop->setActive(state.selectedWorkspace == OrvantaWorkspace::libraryBuilder);
    };
    // Runs once for the current selection, then again only when the selectedWorkspace field
    // changes.
    followWorkspace();
    QObject::connect(&state, &OrvantaMainWindowState::changed, workshop, [followWorkspace](Field field) {
        if (field == Field::selectedWorkspace) followWorkspace();
    });

    // installCatalog has run by this point, so the panel receives a catalog that exists.
    window.librariesPanelSlot()->layout()->addWidget(
        new LibrariesPanel(state, *state.libraryCatalog, window.librariesPanelSlot()));
    window.libraryBuilderRibbonSlot()->layout()->addWidget(
        new LibraryWorkshopCommandRibbon(state, window.libraryBuilderRibbonSlot()));
    return workshop;
}
