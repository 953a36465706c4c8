#pragma once
// A main window of the editor: command bar, workspace switcher, the Code Editor row (program
// window dock, editor workspace, side panels) and the Library Builder page, and the status bar.
// Slots that later parts fill are empty containers reached through the accessors below.
#include "Shell/OrvantaDocumentActions.hpp"
#include "Shell/OrvantaMainWindowState.hpp"

#include <QMainWindow>

#include <functional>
#include <memory>

class OrvantaCommandBar;
class OrvantaEditorWorkspace;
class OrvantaSidePanelHost;
class PanelResizeHandle;
class QLabel;
class QMenu;
class QMessageBox;
class QStackedWidget;
class QToolButton;

class OrvantaMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit OrvantaMainWindow(std::unique_ptr<OrvantaDocumentDialogs> dialogs = makeOrvantaSystemDocumentDialogs(),
                               QWidget* parent = nullptr);
    ~OrvantaMainWindow() override;

    OrvantaMainWindowState& state() { return *state_; }
    OrvantaDocumentActions& actions() { return *actions_; }

    // Slots for later parts of the window.
    QWidget* executionGroupSlot() const;
    QWidget* windowModeMenuSlot() const;
    QWidget* outputButtonSlot() const;
    QMenu* windowsMenu() const { return windowsMenu_; }
    QWidget* programWindowDockSlot() const { return dockSlot_; }
    QWidget* outputPanelSlot() const;
    QWidget* librariesPanelSlot() const;
    QWidget* debugPanelSlot() const;
    QWidget* libraryBuilderSlot() const { return libraryBuilderSlot_; }
    QWidget* libraryBuilderRibbonSlot() const;
    // What "Orvanta.runProgram" starts (the run flow installs it): a run of the active document.
    void setRunHandler(std::function<void()> handler) { runHandler_ = std::move(handler); }

    OrvantaCommandBar* commandBar() const { return commandBar_; }
    OrvantaEditorWorkspace* editorWorkspace() const { return editorWorkspace_; }
    OrvantaSidePanelHost* sidePanelHost() const { return sidePanelHost_; }
    QToolButton* workspaceTab(OrvantaWorkspace workspace) const;
    QString statusText() const;
    QString cursorText() const;
    QString versionText() const;
    QMessageBox* visibleAlert() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QWidget* buildWorkspaceSwitcher();
    QWidget* buildEditorRow();
    QWidget* buildStatusBar();
    void stateChanged(OrvantaStateField field);
    void refreshWorkspace();
    void refreshDock();
    void drainOpenQueue(bool evenWhenEmpty);
    void presentAbout();
    void presentCloseConfirmation();

    OrvantaMainWindowState* state_;
    std::unique_ptr<OrvantaDocumentDialogs> dialogs_;
    std::unique_ptr<OrvantaDocumentActions> actions_;
    OrvantaCommandBar* commandBar_ = nullptr;
    OrvantaEditorWorkspace* editorWorkspace_ = nullptr;
    OrvantaSidePanelHost* sidePanelHost_ = nullptr;
    QStackedWidget* workspaces_ = nullptr;
    QWidget* editorRow_ = nullptr;
    QWidget* libraryBuilderSlot_ = nullptr;
    QWidget* dockSlot_ = nullptr;
    PanelResizeHandle* dockHandle_ = nullptr;
    QToolButton* workspaceTabs_[2] = {};
    QLabel* tagline_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* cursor_ = nullptr;
    QLabel* version_ = nullptr;
    QMenu* windowsMenu_ = nullptr;
    QMessageBox* aboutAlert_ = nullptr;
    QMessageBox* closeAlert_ = nullptr;
    std::function<void()> runHandler_;
    bool appeared_ = false;
};
