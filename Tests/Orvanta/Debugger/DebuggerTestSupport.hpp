#pragma once
// A main window with the run flow and the debugger installed, programs saved in a private
// folder and opened as documents, and the Debug panel at hand.
#include "Debugger/DebugCommandButton.hpp"
#include "Debugger/DebugInspectionSections.hpp"
#include "Debugger/DebugVariableList.hpp"
#include "Debugger/DebuggerInstallation.hpp"
#include "Debugger/DebuggerPanel.hpp"
#include "Editor/BasicCodeEditorHandle.hpp"
#include "Run/RunFlowTestSupport.hpp"
#include "Shell/OrvantaEditorWorkspace.hpp"
#include "Shell/OrvantaPalette.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

class DebugWindow : public RunFlowWindow {
public:
    DebugWindow()
    {
        debugger = DebuggerInstallation::install(*window, *flow);
        panel = window->findChild<DebuggerPanel*>();
        debugButton = window->findChild<DebugCommandButton*>();
    }

    ~DebugWindow()
    {
        if (state().isRunning && state().debugSession) state().debugSession->stop();
    }

    // Saves `source` as `name` in the private folder and opens it as the active document.
    QString open(const QString& name, const QString& source)
    {
        const QString path = folder.filePath(name);
        writeBytes(path, source.toUtf8());
        window->actions().openBasicFile(path);
        return path;
    }

    // The shortcut as the user types it, into the editor of the active window; its key events
    // are delivered by the event loop.
    void typeDebugShortcut()
    {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QWidget* target = state().editorHandle->textView() ? static_cast<QWidget*>(state().editorHandle->textView())
                                                           : static_cast<QWidget*>(window.get());
        QTest::keyClick(target, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    }
    // Types the shortcut and waits until it has started a debug session.
    void pressDebugShortcut()
    {
        const auto before = state().debugSession;
        typeDebugShortcut();
        EXPECT_TRUE(
            RunTestSupport::waitFor([&] { return state().debugSession && state().debugSession != before; }, 10000))
            << "Ctrl+Shift+D started no debug run";
    }

    bool waitForPause(std::int64_t line)
    {
        return RunTestSupport::waitFor([&] {
            const auto& snapshot = state().debugSnapshot;
            return snapshot && snapshot->isPaused && snapshot->location.line == line;
        });
    }
    bool waitForTitle(const QString& title)
    {
        return RunTestSupport::waitFor(
            [&] { return panel->statusTitle()->text() == title && panel->body() == DebuggerPanel::Body::live; });
    }
    bool waitUntilEnded(int milliseconds = 30000) { return waitUntilIdle(milliseconds); }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    DebugInspectionSections& sections() { return *panel->sections(); }
    QString status() const { return window->statusText(); }

    QTemporaryDir folder;
    ProgramDebugger* debugger = nullptr;
    DebuggerPanel* panel = nullptr;
    DebugCommandButton* debugButton = nullptr;
};
