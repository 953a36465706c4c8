#pragma once
// An open package: the navigation column beside the page that the workshop's selectedPage names.
#include "Workshop/LibraryWorkshopPage.hpp"

#include <QWidget>

#include <map>

class LibraryBuilderWorkspace;
class LibraryWorkshopProjectNavigation;
class QStackedWidget;

class LibraryWorkshopProjectView : public QWidget {
    Q_OBJECT
public:
    explicit LibraryWorkshopProjectView(LibraryBuilderWorkspace& workspace, QWidget* parent = nullptr);

    LibraryWorkshopProjectNavigation* navigation() const { return navigation_; }
    // The page area's view of a page (a scroll view for the overview and build pages).
    QWidget* pageView(LibraryWorkshopPage page) const { return pages_.at(page); }
    QWidget* currentPageView() const;

private:
    void refresh();

    LibraryBuilderWorkspace& workspace_;
    LibraryWorkshopProjectNavigation* navigation_;
    QStackedWidget* area_;
    std::map<LibraryWorkshopPage, QWidget*> pages_;
};
