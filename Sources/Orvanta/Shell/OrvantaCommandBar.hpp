#pragma once
// The top row of the main window: brand, the active workspace's command group (the editor's
// file, share, snippet, execution, window-mode and Output controls, or the workshop ribbon),
// and the Permissions and About buttons.
#include <QWidget>

#include <functional>

class OrvantaDocumentActions;
class OrvantaMainWindowState;
class QToolButton;

class OrvantaCommandBar : public QWidget {
    Q_OBJECT
public:
    OrvantaCommandBar(OrvantaMainWindowState& state, OrvantaDocumentActions& actions,
                      std::function<void(const QString&)> openWindow, QWidget* parent = nullptr);

    // Empty containers that later parts of the window fill.
    QWidget* executionGroupSlot() const { return executionGroupSlot_; }
    QWidget* windowModeMenuSlot() const { return windowModeMenuSlot_; }
    QWidget* outputButtonSlot() const { return outputButtonSlot_; }
    QWidget* libraryBuilderRibbonSlot() const { return libraryBuilderRibbonSlot_; }
    QWidget* editorCommandControls() const { return editorCommandControls_; }

    QToolButton* newButton() const { return newButton_; }
    QToolButton* openButton() const { return openButton_; }
    QToolButton* saveButton() const { return saveButton_; }
    QToolButton* shareMenuButton() const { return shareMenuButton_; }
    QToolButton* snippetMenuButton() const { return snippetMenuButton_; }
    QToolButton* permissionsButton() const { return permissionsButton_; }
    QToolButton* aboutButton() const { return aboutButton_; }

    // Upload Code…: the live text and the title without ".sb", then the upload sheet.
    static void beginCodeUpload(OrvantaMainWindowState& state, OrvantaDocumentActions& actions);
    // The document's file name (or name) with every ".sb" removed, in any letter case.
    static QString shareTitle(const QString& fileNameOrName);

private:
    void workspaceChanged();
    QWidget* makeBrand();
    QToolButton* makeToolbarButton(const QString& title, const QString& symbol, const QString& shortcutGlyphs,
                                   QChar key, std::function<void()> action);
    QToolButton* makeMenuButton(const QString& title, const QString& symbol, int width, const QString& help);
    QToolButton* makeCircleButton(const QString& symbol, const QString& help, std::function<void()> action);

    OrvantaMainWindowState& state_;
    OrvantaDocumentActions& actions_;
    QWidget* editorCommandControls_;
    QWidget* executionGroupSlot_;
    QWidget* windowModeMenuSlot_;
    QWidget* outputButtonSlot_;
    QWidget* libraryBuilderRibbonSlot_;
    QToolButton* newButton_ = nullptr;
    QToolButton* openButton_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QToolButton* shareMenuButton_ = nullptr;
    QToolButton* snippetMenuButton_ = nullptr;
    QToolButton* permissionsButton_ = nullptr;
    QToolButton* aboutButton_ = nullptr;
};
