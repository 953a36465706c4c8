#pragma once
// The entry points of the language: a whole run with the classic library, the providers and
// the packages, and the syntax check.
//
// The event, provider, event-session and debugger types are declared elsewhere; they are only
// held here through std::function and std::shared_ptr. BasicTextWindowEvent and
// BasicGraphicsEvent must be defined as structs, the other three as classes.
#include "Core/BasicDiagnostic.hpp"
#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicExecutionResult.hpp"
#include "Core/BasicRunLimits.hpp"
#include "Core/BasicSourceUnit.hpp"
#include "Core/BasicSyntax.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct BasicTextWindowEvent;
struct BasicGraphicsEvent;
class BasicLibraryRuntimeProvider;
class BasicRuntimeEventSession;
class BasicDebugSession;

// The parameters of BasicInterpreter::run, in their order; callers set every one.
struct BasicRunParameters {
    std::string source; // the main program
    std::int64_t statementLimit = 0;
    double executionTimeout = 0;
    int subroutineDepthLimit = 0;
    std::string sourceName;
    std::vector<BasicSourceUnit> importedSourceUnits;
    std::function<std::optional<std::string>(const std::string& prompt)> inputProvider;
    std::function<void(const BasicTextWindowEvent&)> textWindowHandler;
    std::function<void(const BasicGraphicsEvent&)> graphicsWindowHandler;
    std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> extensionProviders;
    std::optional<std::filesystem::path> workingDirectory;
    std::optional<std::filesystem::path> sourceLibraryDirectory;
    std::vector<std::string> arguments;
    std::optional<BasicDesktopSize> desktopSize;
    std::function<void(const std::string& report)> eventErrorHandler;
    std::shared_ptr<BasicExecutionCancellation> cancellation;
    std::function<void(double seconds)> programDelayHandler;
    bool keepAliveForGraphicsEvents = false;
    std::function<void(const std::shared_ptr<BasicRuntimeEventSession>&)> eventSessionHandler;
    std::shared_ptr<BasicDebugSession> debugSession;
};

struct BasicInterpreter {
    BasicInterpreter() = delete;

    // Checks that the program lexes and parses. Returns no diagnostic, or exactly one error.
    // Never throws, runs nothing, resolves no imports; safe on any thread.
    static std::vector<BasicDiagnostic> validate(std::string_view source, const std::string& sourceName);

    // Runs one whole program on the calling thread. Never throws.
    static BasicExecutionResult run(const BasicRunParameters& parameters);

    // Replaces every Import of `statements` itself (not those inside blocks) by the module or
    // source library it names, recursively; the two sets are shared by all units of one run.
    // Throws a BasicLanguageError, or a BasicModuleError when the module resolver rejects an
    // Import written in `statements` itself (Packages/BasicImportExpansion.hpp).
    static BasicStatementList
    expandImports(BasicStatementList statements, const std::filesystem::path& projectDirectory,
                  const std::filesystem::path& importerDirectory,
                  const std::optional<std::filesystem::path>& libraryDirectory, std::set<std::string>& importedPackages,
                  std::set<std::string>& importedModules, const std::set<std::string>& importStack);

    // Makes the classic library's members known to every run record of the process. run()
    // does it itself; code that builds a BasicRuntime by hand calls it first. Idempotent.
    static void installLibrary() noexcept;
};
