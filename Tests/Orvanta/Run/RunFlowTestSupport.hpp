#pragma once
// A main window with the run flow installed over private program window sessions; separate
// program windows are recorded (or, when asked, really opened) instead of going through the
// application's registry.
#include "Editor/BasicCodeEditorHandle.hpp"
#include "Foundation/BasicSettingsStore.hpp"
#include "Run/ExecutionControls.hpp"
#include "Run/GraphicsWindowSession.hpp"
#include "Run/GraphicsWindowView.hpp"
#include "Run/GraphicsWindowWindow.hpp"
#include "Run/ProgramRunFlow.hpp"
#include "Run/ProgramRunJob.hpp"
#include "Run/ProgramWindowsDock.hpp"
#include "Run/RunFlowInstallation.hpp"
#include "Run/RunTestSupport.hpp"
#include "Run/RuntimeSettings.hpp"
#include "Run/TextWindowSession.hpp"
#include "Run/TextWindowView.hpp"
#include "Run/TextWindowWindow.hpp"
#include "Shell/OrvantaMainWindow.hpp"
#include "Shell/ShellTestSupport.hpp"

#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <memory>

class RunFlowWindow {
public:
    // With `realWindows`, "text-window" and "graphics-window" open real separate windows.
    explicit RunFlowWindow(bool realWindows = false)
        : window(std::make_unique<OrvantaMainWindow>(std::make_unique<ScriptedDocumentDialogs>()))
    {
        flow =
            RunFlowInstallation::install(*window, textWindow, graphicsWindow, [this, realWindows](const QString& id) {
                openedWindows.append(id);
                if (!realWindows) return;
                if (id == "text-window") {
                    if (!textWindowWindow) textWindowWindow = std::make_unique<TextWindowWindow>(&textWindow);
                    textWindowWindow->show();
                    textWindowWindow->openForRun();
                } else {
                    if (!graphicsWindowWindow)
                        graphicsWindowWindow = std::make_unique<GraphicsWindowWindow>(&graphicsWindow);
                    graphicsWindowWindow->show();
                    graphicsWindowWindow->openForRun();
                }
            });
        window->show();
        controls = window->findChild<ExecutionControls*>();
    }

    ~RunFlowWindow()
    {
        // A test that failed half-way must not leave its program running.
        if (window && window->state().isRunning) {
            flow->stopProgram();
            RunTestSupport::waitFor([this] { return !window->state().isRunning; }, 10000);
        }
        textWindowWindow.reset();
        graphicsWindowWindow.reset();
        window.reset();
    }

    OrvantaMainWindowState& state() { return window->state(); }

    void setProgram(const QString& source)
    {
        if (QPlainTextEdit* view = state().editorHandle ? state().editorHandle->textView() : nullptr)
            view->setPlainText(source);
        window->actions().setActiveEditorSource(source);
    }

    // Runs and waits for the completion.
    bool runToEnd(const QString& source)
    {
        setProgram(source);
        flow->run();
        return waitUntilIdle();
    }

    bool waitUntilIdle(int milliseconds = 30000)
    {
        return RunTestSupport::waitFor([this] { return !state().isRunning; }, milliseconds);
    }

    TextWindowSession textWindow;
    GraphicsWindowSession graphicsWindow;
    std::unique_ptr<TextWindowWindow> textWindowWindow;
    std::unique_ptr<GraphicsWindowWindow> graphicsWindowWindow;
    std::unique_ptr<OrvantaMainWindow> window;
    ProgramRunFlow* flow = nullptr;
    ExecutionControls* controls = nullptr;
    QStringList openedWindows;
};

// The installed source libraries of this test process, emptied before and after each use.
class SourceLibraryFolder {
public:
    SourceLibraryFolder() { std::filesystem::remove_all(programSourceLibraryDirectory()); }
    ~SourceLibraryFolder() { std::filesystem::remove_all(programSourceLibraryDirectory()); }

    // A package folder with its manifest and, unless `withEntry` is false, its entry file.
    void package(const std::string& folder, const std::string& namespaceName, const std::string& source,
                 bool withEntry = true) const
    {
        const std::filesystem::path root = programSourceLibraryDirectory() / folder;
        std::filesystem::create_directories(root / "Sources");
        std::ofstream(root / "manifest.json")
            << R"({"formatVersion":1,"name":")" << namespaceName << R"(","version":"1.0.0","namespace":")"
            << namespaceName << R"(","entry":"Sources/Library.sb","enabled":true})";
        if (withEntry) std::ofstream(root / "Sources/Library.sb") << source;
    }
};

// Settings written by a test are removed again.
class RuntimeSettingsScope {
public:
    ~RuntimeSettingsScope()
    {
        for (std::string_view key : {RuntimeSettings::statementBudgetKey, RuntimeSettings::dispatchTimeoutSecondsKey,
                                     RuntimeSettings::subroutineDepthLimitKey})
            BasicSettingsStore::remove(key);
    }
};
