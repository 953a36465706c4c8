#pragma once
// The overview of an open package: what it holds (figures), where to go next, and its commands.
#include "Workshop/LibraryWorkshopRebuiltPage.hpp"

class LibraryWorkshopOverviewPage : public LibraryWorkshopRebuiltPage {
    Q_OBJECT
public:
    explicit LibraryWorkshopOverviewPage(LibraryBuilderWorkspace& workspace, QWidget* parent = nullptr);

protected:
    void build(QWidget* content, QVBoxLayout* column) override;
};
