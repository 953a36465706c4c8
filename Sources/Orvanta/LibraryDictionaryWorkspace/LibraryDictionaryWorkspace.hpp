#pragma once
// The reference dictionary workspace: standalone completion dictionaries in tabs, with New, Open,
// Save and Done, the base reference panel beside the member editor, and a status bar. Shown as a
// sheet over the library workshop; `dismissRequested` asks the presenter to close it.
#include "LibraryDictionaryWorkspace/LibraryDictionaryWorkspaceState.hpp"

#include <QWidget>

class QDialog;
class QHBoxLayout;
class QLabel;
class QMessageBox;

class LibraryDictionaryWorkspace : public QWidget {
    Q_OBJECT
public:
    LibraryDictionaryWorkspace(bool isActive, LibraryDictionaryWorkspaceState::SaveHandler onSaved,
                               QWidget* parent = nullptr);

    // The workspace in a sheet of at least 1040 by 700 that Done closes; the caller opens it.
    static QDialog* makeSheet(QWidget* parent, LibraryDictionaryWorkspaceState::SaveHandler onSaved);

    LibraryDictionaryWorkspaceState& state() { return state_; }

    // The file dialogs (replaceable, so that the commands can be driven without them).
    std::function<std::optional<std::filesystem::path>()> chooseDictionaryToOpen;
    LibraryDictionaryWorkspaceState::SaveLocationChooser chooseSaveLocation;

    // The header commands.
    void newDocument();
    void openDocument();
    void saveDocument();
    void requestCloseWorkspace();
    void requestClose(const QUuid& id);

    // The two confirmations while they are shown.
    QMessageBox* closeAlert() const { return closeAlert_; }
    QMessageBox* workspaceCloseConfirmation() const { return workspaceCloseConfirmation_; }

signals:
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* header();
    QWidget* documentTabBar();
    QWidget* statusBar();
    void refresh();
    void refreshTabs();

    LibraryDictionaryWorkspaceState state_;
    QHBoxLayout* tabs_ = nullptr;
    QLabel* statusDot_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* memberTotal_ = nullptr;
    QMessageBox* closeAlert_ = nullptr;
    QMessageBox* workspaceCloseConfirmation_ = nullptr;
};
