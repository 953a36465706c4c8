/*
 * Lays out an open package as the navigation column, a one-pixel separator and a stacked page area
 * holding one widget per workshop page. The overview and build pages sit inside scroll areas,
 * while the other pages are added as they are. On every workspace change, refresh brings the stack
 * to the page named by the state's selectedPage.
 */
#include "Workshop/LibraryWorkshopProjectView.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopBuildPage.hpp"
#include "Workshop/LibraryWorkshopCodePage.hpp"
#include "Workshop/LibraryWorkshopExamplePage.hpp"
#include "Workshop/LibraryWorkshopOverviewPage.hpp"
#include "Workshop/LibraryWorkshopPackageSettingsPage.hpp"
#include "Workshop/LibraryWorkshopProjectNavigation.hpp"
#include "Workshop/PackageDictionaryBuilderPage.hpp"

#include "Shell/OrvantaPalette.hpp"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

// The scroll area is vertical only and resizes its page to the viewport width.
QScrollArea* scrolled(QWidget* page, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    return scroll;
}

} // namespace

LibraryWorkshopProjectView::LibraryWorkshopProjectView(LibraryBuilderWorkspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("libraryProject"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    navigation_ = new LibraryWorkshopProjectNavigation(workspace, this);
    row->addWidget(navigation_);
    auto* line = new QWidget(this);
    line->setFixedWidth(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(OrvantaPalette::css(OrvantaPalette::separator)));
    row->addWidget(line);

    area_ = new QStackedWidget(this);
    area_->setObjectName(QStringLiteral("pageArea"));
    area_->setAutoFillBackground(true);
    QPalette colours = area_->palette();
    colours.setColor(QPalette::Window, OrvantaPalette::editor);
    area_->setPalette(colours);
    pages_[LibraryWorkshopPage::overview] = scrolled(new LibraryWorkshopOverviewPage(workspace), area_);
    pages_[LibraryWorkshopPage::package] = new LibraryWorkshopPackageSettingsPage(workspace, area_);
    pages_[LibraryWorkshopPage::code] = new LibraryWorkshopCodePage(workspace, area_);
    pages_[LibraryWorkshopPage::example] = new LibraryWorkshopExamplePage(workspace, area_);
    pages_[LibraryWorkshopPage::dictionary] = new PackageDictionaryBuilderPage(workspace, area_);
    pages_[LibraryWorkshopPage::build] = scrolled(new LibraryWorkshopBuildPage(workspace), area_);
    // A page that set no object name of its own, such as a new scroll area, is named with its raw
    // value followed by View.
    for (LibraryWorkshopPage page : LibraryWorkshopPages::all) {
        pages_[page]->setObjectName(pages_[page]->objectName().isEmpty()
                                        ? LibraryWorkshopPages::rawValue(page) + QStringLiteral("View")
                                        : pages_[page]->objectName());
        area_->addWidget(pages_[page]);
    }
    row->addWidget(area_, 1);

    connect(&workspace_, &LibraryBuilderWorkspace::changed, this, &LibraryWorkshopProjectView::refresh);
    refresh();
}

QWidget* LibraryWorkshopProjectView::currentPageView() const { return area_->currentWidget(); }

void LibraryWorkshopProjectView::refresh()
{
    // pages_.at throws for a page with no entry, and each page in all gets one above.
    QWidget* wanted = pages_.at(workspace_.state().selectedPage);
    // The stack is switched only when the wanted page differs from the one shown.
    if (area_->currentWidget() != wanted) area_->setCurrentWidget(wanted);
}
