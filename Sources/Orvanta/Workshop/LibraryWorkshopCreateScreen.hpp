#pragma once
// The form a new package is made from: name with its namespace preview, package format, starter
// template, author, description and the project folder in whose Extensions folder it is created.
// Every value lives in the workshop state; the form only shows and writes it.
#include "Packages/BasicSwiftLibraryStarter.hpp"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class LibraryBuilderWorkspace;
class LibraryWorkshopCardButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class LibraryWorkshopCreateScreen : public QWidget {
    Q_OBJECT
public:
    explicit LibraryWorkshopCreateScreen(LibraryBuilderWorkspace& workspace, QWidget* parent = nullptr);

    // Lets the user pick the project root; a folder without Package.swift and
    // Sources/DidirOdizuLanguage raises the workshop's alert and changes nothing.
    void chooseProjectRoot();
    // The folder dialog behind chooseProjectRoot (absent: cancelled).
    std::function<std::optional<std::filesystem::path>()> chooseFolder;

    static QString symbolOf(BasicSwiftLibraryStarter starter);
    // "Includes 5 example command(s)", or "Start with no commands".
    static QString countLine(BasicSwiftLibraryStarter starter);

private:
    void refresh();
    LibraryWorkshopCardButton* starterCard(BasicSwiftLibraryStarter starter);
    // A title over a rounded text field whose placeholder is the title; edits go to `write`.
    QWidget* formField(const QString& title, QLineEdit*& field, std::function<void(const QString&)> write);

    LibraryBuilderWorkspace& workspace_;
    QLineEdit* name_;
    QLabel* previewText_;
    QLabel* previewIdentifier_;
    QButtonGroup* kinds_;
    QLabel* kindExplanation_;
    QWidget* starterSection_;
    QToolButton* moreOptions_;
    QWidget* moreOptionsContent_;
    QWidget* nativeFields_;
    QLineEdit* author_;
    QLineEdit* summary_;
    QLabel* location_;
    QLabel* noteSymbol_;
    QLabel* noteText_;
    QPushButton* create_;
};
