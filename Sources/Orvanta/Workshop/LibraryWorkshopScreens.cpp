/*
 * Fills the workshop's three slots. The welcome and create screens each go into a top-left-pinned
 * vertical scroll view on the window colour, and the project view goes in directly because it
 * scrolls per page. Each slot must already have a layout, since widgets are added through
 * slot->layout().
 */
#include "Workshop/LibraryWorkshopScreens.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopCreateScreen.hpp"
#include "Workshop/LibraryWorkshopProjectView.hpp"
#include "Workshop/LibraryWorkshopWelcomeScreen.hpp"

#include "Shell/OrvantaPalette.hpp"

#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A vertical scroll view whose content is pinned to the top leading corner.
void addScrolled(QWidget* slot, QWidget* screen)
{
    auto* scroll = new QScrollArea(slot);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette colours = scroll->palette();
    colours.setColor(QPalette::Window, OrvantaPalette::window);
    scroll->setPalette(colours);
    // The viewport gets the same palette and fills its background, so the space around a short
    // screen shows the window colour.
    scroll->viewport()->setPalette(colours);
    scroll->viewport()->setAutoFillBackground(true);
    auto* holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // The screen takes the width up to its maximum; what is left stays empty at the trailing end.
    auto* row = new QHBoxLayout;
    // The screen is reparented to the holder, which the scroll view owns from setWidget on.
    screen->setParent(holder);
    screen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(screen, 1);
    row->addStretch(0);
    layout->addLayout(row);
    // The trailing stretch keeps a short screen at the top instead of spreading it over the
    // height.
    layout->addStretch(1);
    scroll->setWidget(holder);
    slot->layout()->addWidget(scroll);
}

} // namespace

void LibraryWorkshopScreens::install(LibraryBuilderWorkspace& workspace)
{
    addScrolled(workspace.welcomeSlot(), new LibraryWorkshopWelcomeScreen(workspace));
    addScrolled(workspace.createSlot(), new LibraryWorkshopCreateScreen(workspace));
    workspace.projectSlot()->layout()->addWidget(new LibraryWorkshopProjectView(workspace, workspace.projectSlot()));
}
