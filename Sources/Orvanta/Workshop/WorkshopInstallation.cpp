#include "Workshop/WorkshopInstallation.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"

#include "Shell/OrvantaMainWindow.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QLayout>
#include <QToolButton>

LibraryBuilderWorkspace* WorkshopInstallation::install(OrvantaMainWindow& window)
{
    auto* workshop = new LibraryBuilderWorkspace(window.libraryBuilderSlot());
    window.libraryBuilderSlot()->layout()->addWidget(workshop);
    auto* shelf = new QToolButton(window.libraryBuilderRibbonSlot());
    shelf->setObjectName(QStringLiteral("onlineShelfCommand"));
    shelf->setText(QStringLiteral("Online Shelf"));
    shelf->setIcon(OrvantaSymbols::icon(QStringLiteral("cloud"), 14, OrvantaPalette::primaryText));
    shelf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    shelf->setAutoRaise(true);
    QObject::connect(shelf, &QToolButton::clicked, workshop, &LibraryBuilderWorkspace::presentShelf);
    window.libraryBuilderRibbonSlot()->layout()->addWidget(shelf);
    return workshop;
}
