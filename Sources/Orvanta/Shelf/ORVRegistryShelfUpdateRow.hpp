#pragma once
// One available update in the Installed mode's box: the slug, installed → latest version, Review
// and Update.
#include "Registry/ORVRegistryPackageStore/ORVRegistryDependencyRecords.hpp"

#include <QWidget>

class ORVRegistryShelfInstalls;
class ORVRegistryShelfModel;
class QPushButton;

class ORVRegistryShelfUpdateRow : public QWidget {
    Q_OBJECT
public:
    ORVRegistryShelfUpdateRow(ORVRegistryShelfModel& model, ORVRegistryShelfInstalls& installs,
                              ORVRegistryPackageUpdateCandidate candidate, QWidget* parent = nullptr);

private:
    void render();

    ORVRegistryShelfModel& model_;
    ORVRegistryPackageUpdateCandidate candidate_;
    QPushButton* update_;
};
