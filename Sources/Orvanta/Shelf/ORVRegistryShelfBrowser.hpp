#pragma once
// The shelf's browser column: the Browse/Installed switch, the search, the registry's packages
// page by page, and in Installed mode the update check with the sections that show the
// downloaded packages.
#include <QWidget>

#include <functional>

class ORVRegistryShelfModel;
struct ORVRegistryPackageUpdateCandidate;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class ORVRegistryShelfBrowser : public QWidget {
    Q_OBJECT
public:
    explicit ORVRegistryShelfBrowser(ORVRegistryShelfModel& model, QWidget* parent = nullptr);

    // Installed mode's scrolling content (the restore points and installed packages).
    void setInstalledSection(QWidget* section);
    // Makes the row of one available update.
    void setUpdateRowFactory(std::function<QWidget*(const ORVRegistryPackageUpdateCandidate&)> factory);

private:
    QWidget* makeBrowsePage();
    QWidget* makeInstalledPage();
    QWidget* makeEmptyState();
    void render();
    void renderRows();
    void renderUpdates();

    ORVRegistryShelfModel& model_;
    QPushButton* browseSegment_;
    QPushButton* installedSegment_;
    QStackedWidget* modePages_;
    QLineEdit* search_;
    QToolButton* searchButton_;
    QLabel* count_;
    QStackedWidget* content_;
    QWidget* rowsHolder_;
    QVBoxLayout* rows_;
    QPushButton* loadMore_;
    QLabel* emptyTitle_;
    QLabel* emptyBody_;
    QPushButton* checkUpdates_;
    QLabel* updateCount_;
    QWidget* updatesBox_;
    QVBoxLayout* updateRows_;
    QScrollArea* installedScroll_;
    std::function<QWidget*(const ORVRegistryPackageUpdateCandidate&)> updateRowFactory_;
    // What the rows were last built from, so typing does not rebuild them.
    std::vector<std::string> shownRows_;
    std::vector<std::string> shownUpdates_;
};
