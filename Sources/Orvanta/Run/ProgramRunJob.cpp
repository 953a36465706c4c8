/*
 * Runs one program start to end on the calling thread: it loads the source libraries the detection
 * text references, loads native libraries and checks window use against the library text joined to
 * the editor text, then fills BasicRunParameters and runs the interpreter. Library load failures
 * come back as warnings in the outcome instead of ending the run.
 */
#include "Run/ProgramRunJob.hpp"

#include "Core/BasicDebugSession.hpp"
#include "ExtensionProviders/BasicNativeLibraryProviders.hpp"
#include "Foundation/BasicUserDirectories.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Run/RunNativeLibraries.hpp"

#include <algorithm>
#include <cstdint>

// The function-local static is built once and its initialisation is thread-safe, so runtime
// threads of several flows can call this at the same time.
const std::vector<std::string>& ProgramWindowNamespaces::textWindow()
{
    static const std::vector<std::string> names{"TextWindow", "TextWindowPlus"};
    return names;
}

const std::vector<std::string>& ProgramWindowNamespaces::graphicsWindow()
{
    static const std::vector<std::string> names{"GraphicsWindow", "Shapes",         "ImageList", "GameWindow",
                                                "GameControls",   "GameController", "Controls",  "Turtle"};
    return names;
}

std::filesystem::path programSourceLibraryDirectory()
{
    return BasicUserDirectories::dataHomeDirectory() / "Orvanta" / "SourceLibraries";
}

namespace {

RunNativeLibraries loadNativeLibraries(const ProgramRunRequest& request, const std::string& programText)
{
    // Without a loader the run simply has no native libraries; a std::exception from the loader
    // becomes a single failure message and the run goes on.
    if (!request.nativeLibraries) {
        return {};
    }
    try {
        return request.nativeLibraries->load(programText);
    } catch (const std::exception& error) {
        RunNativeLibraries failed;
        failed.failures.push_back(error.what());
        return failed;
    }
}

} // namespace

ProgramRunOutcome runProgramJob(const ProgramRunRequest& request)
{
    ProgramRunOutcome outcome;
    outcome.sourceLibraries =
        BasicSourceLibraryLoader::loadReferenced(request.sourceLibraryDirectory, request.detectionText);
    outcome.warnings.sourceLibraries = outcome.sourceLibraries.failures;
    // For library source "A" and editor text "B" this gives "A\n\nB"; with no library source the
    // editor text is used unchanged.
    const std::string programText = outcome.sourceLibraries.source.empty()
        ? request.editorText
        : outcome.sourceLibraries.source + "\n\n" + request.editorText;

    RunNativeLibraries native = loadNativeLibraries(request, programText);
    outcome.warnings.nativeLibraries = std::move(native.failures);
    outcome.warnings.orvantaLibraries = std::move(native.orvantaFailures);

    const bool usesTextWindow =
        BasicSourceLibraryLoader::referencesNamespace(programText, ProgramWindowNamespaces::textWindow());
    const bool usesGraphicsWindow =
        BasicSourceLibraryLoader::referencesNamespace(programText, ProgramWindowNamespaces::graphicsWindow());
    // Resets only when the text uses the graphics window, the start had not already found it used,
    // and a handler was supplied; doing it before windowCheck and the interpreter keeps the
    // program from drawing into the previous session.
    if (usesGraphicsWindow && !request.graphicsWindowUsedAtStart && request.resetGraphicsWindow) {
        request.resetGraphicsWindow();
    }
    if (request.windowCheck) {
        request.windowCheck(usesTextWindow, usesGraphicsWindow);
    }

    BasicRunParameters run;
    // The interpreter gets the editor text alone; library code reaches it as importedSourceUnits,
    // not through the joined text.
    run.source = request.editorText;
    run.statementLimit = request.statementBudget;
    run.executionTimeout = request.dispatchTimeoutSeconds;
    // Passed on as stored; the interpreter clamps it (and a huge value saturates here first).
    run.subroutineDepthLimit =
        static_cast<int>(std::clamp<std::int64_t>(request.subroutineDepthLimit, INT32_MIN, INT32_MAX));
    run.sourceName = request.sourceName;
    run.importedSourceUnits = outcome.sourceLibraries.units;
    run.inputProvider = request.inputProvider;
    run.textWindowHandler = request.textWindowHandler;
    run.graphicsWindowHandler = request.graphicsWindowHandler;
    run.extensionProviders =
        BasicNativeLibraryProviders::make(request.workingDirectory, request.graphicsWindowHandler,
                                          request.controllerState, native.systemProviders, request.cancellation);
    run.extensionProviders.insert(run.extensionProviders.end(), native.otherProviders.begin(),
                                  native.otherProviders.end());
    run.workingDirectory = request.projectDirectory;
    run.sourceLibraryDirectory = request.sourceLibraryDirectory;
    run.arguments = request.arguments;
    run.desktopSize = request.desktopSize;
    run.eventErrorHandler = request.eventErrorHandler;
    run.cancellation = request.cancellation;
    run.keepAliveForGraphicsEvents = true;
    run.eventSessionHandler = request.eventSessionHandler;
    run.debugSession = request.debugSession;
    outcome.result = BasicInterpreter::run(run);

    if (request.debugSession) {
        // Finished only after the interpreter returns, with whether the run was cancelled and
        // whether any diagnostics came back.
        request.debugSession->finish(outcome.result.wasCancelled, !outcome.result.diagnostics.empty());
    }
    return outcome;
}
