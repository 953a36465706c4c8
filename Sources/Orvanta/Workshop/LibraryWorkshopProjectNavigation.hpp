#pragma once
// The navigation column of an open package: its name and namespace, one row per workshop page
// (the selected one in the accent colour), and the advanced tools.
#include "Workshop/LibraryWorkshopPage.hpp"

#include <QString>
#include <QWidget>

#include <map>

class LibraryBuilderWorkspace;
class LibraryWorkshopCardButton;
class QLabel;
class QToolButton;

class LibraryWorkshopProjectNavigation : public QWidget {
    Q_OBJECT
public:
    explicit LibraryWorkshopProjectNavigation(LibraryBuilderWorkspace& workspace, QWidget* parent = nullptr);

    static QString titleOf(LibraryWorkshopPage page);
    static QString subtitleOf(LibraryWorkshopPage page);
    static QString symbolOf(LibraryWorkshopPage page);

    LibraryWorkshopCardButton* row(LibraryWorkshopPage page) const { return rows_.at(page); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    LibraryWorkshopCardButton* makeRow(LibraryWorkshopPage page);

    LibraryBuilderWorkspace& workspace_;
    QLabel* name_;
    QLabel* namespace_;
    std::map<LibraryWorkshopPage, LibraryWorkshopCardButton*> rows_;
    QToolButton* advanced_;
    QWidget* advancedContent_;
};
