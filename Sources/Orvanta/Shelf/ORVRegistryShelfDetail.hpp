#pragma once
// The shelf's detail area: an invitation while nothing is selected, else the selected package
// with its versions, the download button and the safety note.
#include <QWidget>

class ORVRegistryShelfModel;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

class ORVRegistryShelfDetail : public QWidget {
    Q_OBJECT
public:
    explicit ORVRegistryShelfDetail(ORVRegistryShelfModel& model, QWidget* parent = nullptr);

private:
    QWidget* makeEmptyPage();
    QWidget* makePackagePage();
    void render();

    ORVRegistryShelfModel& model_;
    QStackedWidget* pages_;
    QLabel* name_;
    QLabel* namespace_;
    QLabel* description_;
    QWidget* author_;
    QLabel* authorText_;
    QWidget* loading_;
    QWidget* versionsBox_;
    QComboBox* versions_;
    QLabel* size_;
    QPushButton* download_;
};
