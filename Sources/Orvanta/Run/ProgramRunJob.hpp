#pragma once
// What the runtime thread of one run does, start to end: loads the referenced source and native
// libraries, reports which program windows the loaded text uses, builds the providers and runs
// the interpreter. No Qt: every way back to the windows is a handler the run flow supplies.
#include "Core/BasicExecutionResult.hpp"
#include "Interpreter/BasicInterpreter.hpp"
#include "Packages/BasicSourceLibraryLoadReport.hpp"
#include "Run/RunCompletionSummary.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BasicGameControllerState;
class RunNativeLibraryLoader;

namespace ProgramWindowNamespaces {
// A text uses a program window when it uses one of its namespaces (outside strings and comments).
const std::vector<std::string>& textWindow();
const std::vector<std::string>& graphicsWindow();
} // namespace ProgramWindowNamespaces

struct ProgramRunRequest {
    std::string editorText;
    // The imported modules' text, "\n\n" and the editor text: what picks windows and libraries.
    std::string detectionText;
    std::string sourceName;
    std::filesystem::path workingDirectory;
    std::optional<std::filesystem::path> projectDirectory; // none for an untitled document
    std::filesystem::path sourceLibraryDirectory;
    std::int64_t statementBudget = 0;
    double dispatchTimeoutSeconds = 0;
    std::int64_t subroutineDepthLimit = 0;
    std::vector<std::string> arguments;
    BasicDesktopSize desktopSize;
    std::shared_ptr<BasicExecutionCancellation> cancellation;
    std::shared_ptr<BasicDebugSession> debugSession;
    std::shared_ptr<RunNativeLibraryLoader> nativeLibraries;
    std::shared_ptr<BasicGameControllerState> controllerState;

    std::function<std::optional<std::string>(const std::string& prompt)> inputProvider;
    std::function<void(const BasicTextWindowEvent&)> textWindowHandler;
    std::function<void(const BasicGraphicsEvent&)> graphicsWindowHandler;
    std::function<void(const std::string& report)> eventErrorHandler;
    std::function<void(const std::shared_ptr<BasicRuntimeEventSession>&)> eventSessionHandler;
    // Called once the libraries are loaded, with whether the whole program text uses each window.
    std::function<void(bool usesTextWindow, bool usesGraphicsWindow)> windowCheck;
    // Whether the start already found the GraphicsWindow used; when only the loaded libraries use
    // it, its session is reset from here, before the program can draw.
    bool graphicsWindowUsedAtStart = false;
    std::function<void()> resetGraphicsWindow;
};

struct ProgramRunOutcome {
    BasicExecutionResult result;
    BasicSourceLibraryLoadReport sourceLibraries;
    RunLibraryWarnings warnings;
};

// The source libraries of runs started from the editor: $XDG_DATA_HOME/Orvanta/SourceLibraries.
std::filesystem::path programSourceLibraryDirectory();

// Runs on the calling thread until the program ends; finishes the debug session. Never throws.
ProgramRunOutcome runProgramJob(const ProgramRunRequest& request);
