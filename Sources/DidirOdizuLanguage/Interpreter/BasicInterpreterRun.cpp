// BasicInterpreter::run: one whole program, from text to result, on the calling thread.
#include "Interpreter/BasicInterpreter.hpp"

#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicLibraryRuntimeRegistry.hpp"
#include "Core/BasicParser.hpp"
#include "Core/BasicRunLimits.hpp"
#include "Core/BasicRuntime.hpp"
#include "Core/BasicRuntimeBox.hpp"
#include "Core/BasicRuntimeEventSession.hpp"
#include "Core/BasicRuntimeTimerDriver.hpp"
#include "Library/BasicBuiltinNamespaces.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicTemporaryFileSweep.hpp"
#include "Packages/BasicImportExpansion.hpp"

#include <filesystem>
#include <set>

namespace {

// Package and module names already expanded during this run. The same sets are passed by reference
// to the import expansion of every unit, so names recorded while one unit is prepared are present
// when the next one is.
struct ImportedSets {
    std::set<std::string> packages;
    std::set<std::string> modules;
};

// The record and the syntax trees it points into live exactly as long as each other.
struct BasicRunState {
    BasicStatementList program; // the statements of every unit, in order
    BasicRuntime runtime;
};

// Builds a result that holds only one diagnostic carrying the exception's message. No output or
// event session exists yet when this is used.
BasicExecutionResult failedBeforeStart(const std::exception& error)
{
    BasicExecutionResult result;
    BasicDiagnostic diagnostic;
    diagnostic.message = error.what();
    result.diagnostics.push_back(std::move(diagnostic));
    return result;
}

// Uses the given directory, or else the process's current directory. If current_path fails, the
// swallowed error leaves the path empty and "/" is used instead. The result is made absolute and
// lexically normalised, so a relative "a/../b" becomes "<cwd>/b".
std::filesystem::path standardizedWorkingDirectory(const std::optional<std::filesystem::path>& given)
{
    std::error_code error;
    std::filesystem::path directory = given ? *given : std::filesystem::current_path(error);
    if (directory.empty()) directory = "/";
    return std::filesystem::absolute(directory, error).lexically_normal();
}

void configureRuntime(BasicRuntime& runtime, const BasicRunParameters& parameters,
                      const std::shared_ptr<BasicExecutionCancellation>& cancellation)
{
    // Each caller limit goes through BasicRunLimits before it reaches the runtime, so out-of-range
    // requests are clamped rather than rejected.
    runtime.statementLimit = BasicRunLimits::clampedStatementLimit(parameters.statementLimit);
    runtime.executionTimeout = BasicRunLimits::clampedExecutionTimeout(parameters.executionTimeout);
    runtime.subroutineDepthLimit = BasicRunLimits::clampedSubroutineDepth(parameters.subroutineDepthLimit);
    // The active call depth limit starts equal to the already clamped subroutine depth limit.
    runtime.activeCallDepthLimit = runtime.subroutineDepthLimit;
    runtime.workingDirectory = standardizedWorkingDirectory(parameters.workingDirectory);
    runtime.inputProvider = parameters.inputProvider;
    runtime.textWindowHandler = parameters.textWindowHandler;
    runtime.graphicsWindowHandler = parameters.graphicsWindowHandler;
    runtime.programArguments = parameters.arguments;
    runtime.cancellation = cancellation;
    runtime.programDelayHandler = parameters.programDelayHandler;
    const BasicDesktopSize desktop = BasicRunLimits::desktopSize(parameters.desktopSize);
    BasicLibraryState::of(runtime).desktopWidth = desktop.width;
    BasicLibraryState::of(runtime).desktopHeight = desktop.height;
    // The dispatch start time is taken as the last step of configuration.
    runtime.dispatchStartedAtUptime = BasicRuntime::systemUptime();
}

// Lexes, parses and expands the imports of one unit; appends its statements to the program.
void prepareUnit(BasicRunState& state, std::string_view source, const std::string& sourceName,
                 const BasicRunParameters& parameters, ImportedSets& imported)
{
    BasicStatementList statements = BasicParser::parseSource(source, BasicSourceName(sourceName));
    const std::filesystem::path& directory = state.runtime.workingDirectory;
    // The working directory serves as both the project directory and the importing directory, and
    // the import stack starts empty for every unit.
    statements = basicExpandImports(std::move(statements), directory, directory, parameters.sourceLibraryDirectory,
                                    imported.packages, imported.modules, {});
    // Statements are appended rather than replacing the program, so units prepared earlier come
    // first in execution order.
    for (BasicStatementPointer& statement : statements) state.program.push_back(std::move(statement));
}

} // namespace

// Registers every built-in namespace into the shared builtin table. It runs at the start of each
// run and also from the library installer.
void BasicInterpreter::installLibrary() noexcept { BasicBuiltinTable::install(registerBasicBuiltinNamespaces); }

// Forwards unchanged to basicExpandImports.
BasicStatementList BasicInterpreter::expandImports(BasicStatementList statements,
                                                   const std::filesystem::path& projectDirectory,
                                                   const std::filesystem::path& importerDirectory,
                                                   const std::optional<std::filesystem::path>& libraryDirectory,
                                                   std::set<std::string>& importedPackages,
                                                   std::set<std::string>& importedModules,
                                                   const std::set<std::string>& importStack)
{
    return basicExpandImports(std::move(statements), projectDirectory, importerDirectory, libraryDirectory,
                              importedPackages, importedModules, importStack);
}

BasicExecutionResult BasicInterpreter::run(const BasicRunParameters& parameters)
{
    installLibrary();
    BasicTemporaryFileSweep::sweepOccasionally();
    // A caller-supplied cancellation object is shared with the caller. Otherwise a private one is
    // made, so the cancellation checks below always have an object to query.
    auto cancellation =
        parameters.cancellation ? parameters.cancellation : std::make_shared<BasicExecutionCancellation>();
    auto state = std::make_shared<BasicRunState>();
    try {
        // If building the extension registry throws, the run ends before any event box or session
        // exists, so that result has no event session.
        state->runtime.extensionRegistry = BasicLibraryRuntimeRegistry(parameters.extensionProviders);
    } catch (const std::exception& error) {
        return failedBeforeStart(error);
    }

    // The timer driver is shared by the runtime and the event box created below.
    auto timerDriver = std::make_shared<BasicRuntimeTimerDriver>();
    BasicRuntime& runtime = state->runtime;
    configureRuntime(runtime, parameters, cancellation);
    runtime.timerDriver = timerDriver;
    runtime.debugSession = parameters.debugSession;
    timerDriver->configure(1000, false);

    BasicRuntimeBoxProgram program;
    // The callbacks capture the shared_ptr to the run state, which keeps the runtime and its
    // syntax trees alive for as long as the box holds these callbacks.
    program.handleGraphicsInput = [state](const BasicGraphicsInputEvent& event) {
        state->runtime.handleGraphicsInput(event);
    };
    program.programEnded = [state] { return state->runtime.programEnded; };
    auto box = BasicRuntimeBox::make(std::move(program), timerDriver, parameters.eventErrorHandler, cancellation);
    auto session = BasicRuntimeBox::makeEventSession(box, parameters.eventErrorHandler);
    // The caller receives the event session before any statement executes.
    if (parameters.eventSessionHandler) parameters.eventSessionHandler(session);

    BasicExecutionResult result;
    result.eventSession = session;
    try {
        ImportedSets imported;
        // Every imported unit's key is put into the package set before any unit is prepared, so
        // all of them are already present when the first unit's imports are expanded.
        for (const BasicSourceUnit& unit : parameters.importedSourceUnits)
            imported.packages.insert(BasicImportExpansion::importedUnitKey(unit.name));
        for (const BasicSourceUnit& unit : parameters.importedSourceUnits)
            prepareUnit(*state, unit.source, unit.name, parameters, imported);
        // The main source is prepared last, after all imported units.
        prepareUnit(*state, parameters.source, parameters.sourceName, parameters, imported);
        runtime.execute(state->program);
    } catch (...) {
        box->finishStartup(true);
        result.output = runtime.output;
        result.executedStatements = runtime.executedStatements;
        result.diagnostics.push_back(BasicDiagnostic::fromCurrentException());
        result.wasCancelled = cancellation->isCancelled();
        return result;
    }

    // Keep-alive needs all four conditions: the caller asked for it, the program registered
    // graphics event handlers, the program has not ended, and it was not cancelled.
    const bool keepAlive = parameters.keepAliveForGraphicsEvents && !runtime.graphicsEventHandlers.empty() &&
        !runtime.programEnded && !cancellation->isCancelled();
    // Without keep-alive the event worker may own the record as soon as startup finishes.
    result.output = runtime.output;
    result.executedStatements = runtime.executedStatements;
    // Startup counts as final when the program ended or was cancelled.
    box->finishStartup(runtime.programEnded || cancellation->isCancelled());
    if (keepAlive) {
        // Blocks until the program ends. Output and the statement count are then read again so
        // that work done by event handlers is included.
        box->keepAliveUntilProgramEnds();
        result.output = runtime.output;
        result.executedStatements = runtime.executedStatements;
    }
    // Cancellation is read last, so a cancellation during keep-alive is also reported.
    result.wasCancelled = cancellation->isCancelled();
    return result;
}
