#pragma once
// The code page: the open package's source file in a plain monospaced text area, a file chooser
// when the package has several, the unsaved badge, Show File and Save Code.
#include <QString>
#include <QStringList>
#include <QWidget>

class LibraryBuilderWorkspace;
class LibraryWorkshopPlate;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class LibraryWorkshopCodePage : public QWidget {
    Q_OBJECT
public:
    explicit LibraryWorkshopCodePage(LibraryBuilderWorkspace& workspace, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return editor_; }

private:
    void refresh();

    LibraryBuilderWorkspace& workspace_;
    QLabel* title_;
    QLabel* subtitle_;
    QWidget* fileLabel_;
    QLabel* fileSymbol_;
    QLabel* fileName_;
    QComboBox* picker_;
    QLabel* unsaved_;
    QPushButton* showFile_;
    QPushButton* save_;
    QPlainTextEdit* editor_;
    LibraryWorkshopPlate* tip_;
    QStringList listedFiles_;
    bool showingState_ = false;
};
