#pragma once
// The example page: the package's BASIC usage example, read-only, with Copy Example and, when the
// file exists, Open File.
#include <QString>
#include <QWidget>

#include <functional>

class LibraryBuilderWorkspace;
class LibraryWorkshopPlate;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class LibraryWorkshopExamplePage : public QWidget {
    Q_OBJECT
public:
    explicit LibraryWorkshopExamplePage(LibraryBuilderWorkspace& workspace, QWidget* parent = nullptr);

    // Opens the example with the application the desktop assigns to it.
    std::function<void(const QString& path)> openFile;

private:
    void refresh();

    LibraryBuilderWorkspace& workspace_;
    QLabel* fileName_;
    QPushButton* open_;
    QPlainTextEdit* viewer_;
    LibraryWorkshopPlate* tip_;
};
