#include "Workshop/WorkshopInstallation.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopCommandRibbon.hpp"

#include "Shell/OrvantaMainWindow.hpp"

#include <QLayout>

LibraryBuilderWorkspace* WorkshopInstallation::install(OrvantaMainWindow& window)
{
    auto* workshop = new LibraryBuilderWorkspace(window.libraryBuilderSlot());
    window.libraryBuilderSlot()->layout()->addWidget(workshop);
    window.libraryBuilderRibbonSlot()->layout()->addWidget(
        new LibraryWorkshopCommandRibbon(window.state(), window.libraryBuilderRibbonSlot()));
    // The ribbon follows the workshop's page, open package and package kind.
    workshop->inputs().onContextChanged = [&window](const QString& page, bool hasPackage, bool isSource) {
        OrvantaMainWindowState& state = window.state();
        state.libraryBuilderPage = page;
        state.libraryBuilderHasPackage = hasPackage;
        state.libraryBuilderIsSource = isSource;
        state.touch(OrvantaStateField::libraryBuilderContext);
    };
    return workshop;
}
