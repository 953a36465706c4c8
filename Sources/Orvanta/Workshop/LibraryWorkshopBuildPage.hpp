#pragma once
// The build page: readiness checks, the host build configuration and dependency review of a
// native package, and the buttons that validate, install, link or publish the package.
#include "Workshop/LibraryWorkshopRebuiltPage.hpp"

class LibraryWorkshopBuildPage : public LibraryWorkshopRebuiltPage {
    Q_OBJECT
public:
    explicit LibraryWorkshopBuildPage(LibraryBuilderWorkspace& workspace, QWidget* parent = nullptr);

protected:
    void build(QWidget* content, QVBoxLayout* column) override;

private:
    QWidget* checksCard(QWidget* parent);
    QWidget* hostBuildCard(QWidget* parent);
    QWidget* dependencySection(QWidget* parent);
    QWidget* actionCard(QWidget* parent);
};
