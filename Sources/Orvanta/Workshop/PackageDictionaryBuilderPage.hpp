#pragma once
// The Dictionary page: the package's public symbols on the left, the description of the selected
// one on the right. It keeps no state of its own; everything lives in the workshop state.
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class LibraryBuilderWorkspace;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class PackageDictionaryBuilderPage : public QWidget {
    Q_OBJECT
public:
    explicit PackageDictionaryBuilderPage(LibraryBuilderWorkspace& workspace, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSymbolColumn();
    QWidget* buildDescriptionColumn();
    // Shows the workshop state: the list, the selection, the heading and the draft.
    void showState();

    LibraryBuilderWorkspace& workspace_;
    std::vector<std::pair<QString, QString>> listed_; // id and signature of each row
    QStackedWidget* symbolStack_ = nullptr;
    QListWidget* symbolList_ = nullptr;
    QStackedWidget* descriptionStack_ = nullptr;
    QLabel* headingTitle_ = nullptr;
    QLabel* headingSubtitle_ = nullptr;
    QPlainTextEdit* draft_ = nullptr;
    QPushButton* apply_ = nullptr;
};
