#pragma once
// The registry shelf sheet over the library workshop: header with the publish buttons, the
// browser column, the detail area, the footer's status line, and the three confirmations.
#include "Shelf/ORVRegistryShelfState.hpp"

#include <QDialog>
#include <QPointer>

class ORVRegistryShelfBrowser;
class ORVRegistryShelfModel;
class QLabel;
class QMessageBox;
class QPushButton;
class QWidget;

class ORVRegistryShelfView : public QDialog {
    Q_OBJECT
public:
    explicit ORVRegistryShelfView(ORVRegistryShelfInputs inputs, QWidget* parent = nullptr);

    ORVRegistryShelfModel& model() const { return *model_; }
    ORVRegistryShelfBrowser& browser() const { return *browser_; }

    // The name shown at the footer's end: the registry server's host.
    static QString registryHost();

private:
    QWidget* makeHeader();
    QWidget* makeFooter();
    void render();
    void renderDialogs();
    void chooseTokenFile();
    QMessageBox* confirmation(const QString& title, const QString& message);

    ORVRegistryShelfModel* model_;
    ORVRegistryShelfBrowser* browser_ = nullptr;
    QPushButton* tokenButton_ = nullptr;
    QPushButton* publishButton_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* footerSymbol_ = nullptr;
    QLabel* message_ = nullptr;
    QPointer<QMessageBox> removalDialog_;
    QPointer<QMessageBox> publishDialog_;
    QPointer<QMessageBox> replaceDialog_;
};
