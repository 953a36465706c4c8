#pragma once
// The right-hand column: a strip of five tabs and the selected panel (Output, Libraries, Quick
// Help, Files, Debug). Output, Libraries and Debug are empty slots that their owners fill.
#include "Shell/OrvantaFileExplorerPanel.hpp"
#include "Shell/OrvantaPanel.hpp"

#include <QWidget>

#include <map>

class OrvantaMainWindowState;
class OrvantaQuickHelpPanel;
class QStackedWidget;
class QToolButton;

class OrvantaSidePanelHost : public QWidget {
    Q_OBJECT
public:
    OrvantaSidePanelHost(OrvantaMainWindowState& state, OrvantaFileExplorerPanel::Desktop desktop,
                         QWidget* parent = nullptr);

    QWidget* outputPanelSlot() const { return pages_.at(OrvantaPanel::output); }
    QWidget* librariesPanelSlot() const { return pages_.at(OrvantaPanel::libraries); }
    QWidget* debugPanelSlot() const { return pages_.at(OrvantaPanel::debug); }
    OrvantaQuickHelpPanel* quickHelpPanel() const { return quickHelp_; }
    OrvantaFileExplorerPanel* fileExplorerPanel() const { return fileExplorer_; }
    QToolButton* tabButton(OrvantaPanel panel) const { return tabs_.at(panel); }
    QWidget* currentPanel() const;

private:
    void refresh();

    OrvantaMainWindowState& state_;
    QStackedWidget* stack_;
    std::map<OrvantaPanel, QWidget*> pages_;
    std::map<OrvantaPanel, QToolButton*> tabs_;
    OrvantaQuickHelpPanel* quickHelp_;
    OrvantaFileExplorerPanel* fileExplorer_;
};
