#include "Workshop/LibraryWorkshopScreens.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopCreateScreen.hpp"
#include "Workshop/LibraryWorkshopProjectView.hpp"
#include "Workshop/LibraryWorkshopWelcomeScreen.hpp"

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
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    screen->setParent(holder);
    layout->addWidget(screen, 0, Qt::AlignLeft | Qt::AlignTop);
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
