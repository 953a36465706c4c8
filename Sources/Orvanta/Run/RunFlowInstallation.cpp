/*
 * Wires one run flow into a main window. It creates the flow as a child of the window, then builds
 * each control and panel on the same window state and adds it to the existing layout of its slot.
 * Finally it routes the window's run handler to the flow. The short overload supplies the
 * application-wide sessions and ProgramWindows::open.
 */
#include "Run/RunFlowInstallation.hpp"

#include "Run/ExecutionControls.hpp"
#include "Run/OutputCommandButton.hpp"
#include "Run/OutputPanel.hpp"
#include "Run/ProgramRunFlow.hpp"
#include "Run/ProgramWindowModeMenu.hpp"
#include "Run/ProgramWindows.hpp"
#include "Run/ProgramWindowsDock.hpp"
#include "Shell/OrvantaMainWindow.hpp"

#include <QLayout>
#include <QMenu>

ProgramRunFlow* RunFlowInstallation::install(OrvantaMainWindow& window, TextWindowSession& textWindow,
                                             GraphicsWindowSession& graphicsWindow,
                                             std::function<void(const QString&)> openWindow)
{
    OrvantaMainWindowState& state = window.state();
    auto* flow =
        new ProgramRunFlow({state, window.actions(), textWindow, graphicsWindow, std::move(openWindow), {}}, &window);

    // Each slot widget must already have a layout; the new widgets are added to it.
    window.executionGroupSlot()->layout()->addWidget(new ExecutionControls(state, *flow, window.executionGroupSlot()));
    auto* modeMenu = new ProgramWindowModeMenu(state, window.windowModeMenuSlot());
    window.windowModeMenuSlot()->layout()->addWidget(modeMenu);
    window.windowsMenu()->addAction(modeMenu->dockAction());
    window.outputButtonSlot()->layout()->addWidget(new OutputCommandButton(state, window.outputButtonSlot()));
    window.outputPanelSlot()->layout()->addWidget(new OutputPanel(state, window.outputPanelSlot()));
    window.programWindowDockSlot()->layout()->addWidget(
        new ProgramWindowsDock(state, textWindow, graphicsWindow, window.programWindowDockSlot()));
    // The handler keeps a raw pointer, which lives as long as the window because the flow is the
    // window's child.
    window.setRunHandler([flow] { flow->run(); });
    return flow;
}

ProgramRunFlow* RunFlowInstallation::install(OrvantaMainWindow& window)
{
    ProgramWindows& windows = ProgramWindows::shared();
    return install(window, windows.textWindow(), windows.graphicsWindow(), &ProgramWindows::open);
}
