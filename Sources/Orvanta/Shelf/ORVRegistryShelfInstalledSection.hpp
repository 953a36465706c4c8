#pragma once
// The Installed mode's scrolling content: the verified local restore points, then one card per
// downloaded package with its pin, the state of each declared dependency and of its whole tree,
// and its commands. The dependency answers are worked out on a worker thread whenever the
// store's records or archives change, and the cards are drawn again with them.
#include "Registry/ORVRegistryPackageStore/ORVRegistryDependencyRecords.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageRecord.hpp"

#include <QWidget>

#include <optional>
#include <vector>

class ORVRegistryShelfInstalls;
class ORVRegistryShelfModel;
class QPushButton;
class QVBoxLayout;

class ORVRegistryShelfInstalledSection : public QWidget {
    Q_OBJECT
public:
    ORVRegistryShelfInstalledSection(ORVRegistryShelfModel& model, ORVRegistryShelfInstalls& installs,
                                     QWidget* parent = nullptr);

    struct Card {
        ORVRegistryInstalledPackageRecord record;
        bool computed = false;
        std::vector<ORVRegistryDependencyStatus> statuses;
        std::optional<ORVRegistryDependencyResolutionReport> resolution;
    };

private:
    void render();
    void rebuildRestorePoints();
    void rebuildCards();
    void computeDependencies();
    QWidget* makeRestoreRow(const ORVRegistryCachedPackageArchive& archive);
    QWidget* makeCard(const Card& card);

    ORVRegistryShelfModel& model_;
    ORVRegistryShelfInstalls& installs_;
    QWidget* restoreSection_;
    QVBoxLayout* restoreRows_;
    QWidget* cardsHolder_;
    QVBoxLayout* cardsLayout_;
    std::vector<QPushButton*> restoreButtons_;
    std::vector<ORVRegistryInstalledPackageRecord> shownRecords_;
    std::vector<ORVRegistryCachedPackageArchive> shownArchives_;
    std::vector<ORVRegistryCachedPackageArchive> restorable_;
    std::vector<Card> cards_;
    int generation_ = 0;
    bool drawn_ = false;
};
