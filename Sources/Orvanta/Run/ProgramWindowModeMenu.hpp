#pragma once
// The command bar's Windows menu: its one item, "Dock program windows in IDE", switches between
// separate and docked program windows for the next run. The same checkable action serves the
// menu bar's Windows menu.
#include <QToolButton>

class OrvantaMainWindowState;
class QAction;

class ProgramWindowModeMenu : public QToolButton {
    Q_OBJECT
public:
    explicit ProgramWindowModeMenu(OrvantaMainWindowState& state, QWidget* parent = nullptr);

    QAction* dockAction() const { return dock_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OrvantaMainWindowState& state_;
    QAction* dock_;
};
