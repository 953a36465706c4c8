// sbrun: runs one Didir Odizu program without a window, for tests and benchmarks.
// Standard output gets the program's console text exactly; standard error the diagnostic.
// Exit status: 0 success, 1 with a diagnostic, 2 usage error.
#include "SbrunOptions.hpp"

#include "Core/BasicGraphicsEventJSON.hpp"
#include "ExtensionProviders/BasicNativeLibraryProviders.hpp"
#include "ExtensionProviders/BasicNativeLibraryRunLoader.hpp"
#include "Interpreter/BasicInterpreter.hpp"
#include "Packages/BasicModuleLoader.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Plain system calls: a file stream's first use costs more than reading a short program.
std::optional<std::string> readFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Like a stream, a read error ends the text (a folder reads as empty).
        if (got <= 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

int report(const std::vector<BasicDiagnostic>& diagnostics)
{
    for (const BasicDiagnostic& diagnostic : diagnostics) std::cerr << diagnostic.description() << "\n";
    return diagnostics.empty() ? 0 : 1;
}

// Like the standalone runner: the enabled libraries that the program or its modules import or
// use become imported units; a library that fails to load is reported and the run goes on.
std::vector<BasicSourceUnit> referencedSourceLibraries(const std::filesystem::path& libraryDirectory,
                                                       const std::string& program,
                                                       const std::filesystem::path& projectDirectory)
{
    std::string modules;
    try {
        modules =
            BasicModuleLoader::importedSourceText(program, projectDirectory, BasicModuleLoader::maximumImportedModules);
    } catch (const std::exception&) {
        modules.clear();
    }
    const std::string text = modules.empty() ? program : modules + "\n\n" + program;
    BasicSourceLibraryLoadReport report = BasicSourceLibraryLoader::loadReferenced(libraryDirectory, text);
    for (const std::string& failure : report.failures) std::cerr << failure << "\n";
    return std::move(report.units);
}

// Set when a failing event handler paused the events of a run kept alive: without a window
// nobody can resume them, so the runner ends the run and reports the failure.
std::atomic<bool> pausedByFailure{false};

BasicRunParameters parameters(const SbrunOptions& options, std::string source, std::ofstream* graphicsOut)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::absolute(options.file);
    BasicRunParameters run;
    run.source = std::move(source);
    run.statementLimit = options.statementLimit;
    run.executionTimeout = options.timeoutSeconds;
    run.subroutineDepthLimit = options.depth;
    run.sourceName = options.sourceName.value_or(file.filename().string());
    run.workingDirectory = options.workingDirectory ? fs::absolute(*options.workingDirectory) : file.parent_path();
    if (options.sourceLibraryDirectory) {
        run.sourceLibraryDirectory = fs::path(*options.sourceLibraryDirectory);
        run.importedSourceUnits =
            referencedSourceLibraries(*run.sourceLibraryDirectory, run.source, *run.workingDirectory);
    }
    run.arguments = options.arguments;
    run.keepAliveForGraphicsEvents = options.keepAlive;
    run.cancellation = std::make_shared<BasicExecutionCancellation>();
    run.inputProvider = [](const std::string&) -> std::optional<std::string> {
        std::string line;
        if (!std::getline(std::cin, line)) return std::nullopt;
        return line;
    };
    if (graphicsOut) {
        run.graphicsWindowHandler = [graphicsOut](const BasicGraphicsEvent& event) {
            *graphicsOut << BasicGraphicsEventJSON::line(event) << '\n';
        };
    }
    // Native libraries of the given store, each in its own Brisola; failures are reported and the
    // run goes on. No capability handler: every capability request is refused.
    BasicNativeLibraryRunLoad native;
    if (options.nativeLibraryDirectory) {
        std::string modules;
        try {
            modules = BasicModuleLoader::importedSourceText(run.source, *run.workingDirectory,
                                                            BasicModuleLoader::maximumImportedModules);
        } catch (const std::exception&) {
            modules.clear();
        }
        BasicNativeLibraryRunLoader::Options loading;
        loading.storeDirectory = fs::path(*options.nativeLibraryDirectory);
        native = BasicNativeLibraryRunLoader::load(modules + "\n\n" + run.source, loading);
        for (const auto& line : native.orvantaFailures) std::cerr << line << "\n";
        for (const auto& line : native.failures) std::cerr << line << "\n";
    }
    run.extensionProviders = BasicNativeLibraryProviders::make(*run.workingDirectory, run.graphicsWindowHandler,
                                                               nullptr, native.systemProviders, run.cancellation);
    run.extensionProviders.insert(run.extensionProviders.end(), native.otherProviders.begin(),
                                  native.otherProviders.end());
    run.eventErrorHandler = [keepAlive = options.keepAlive, cancellation = run.cancellation](const std::string& text) {
        std::cerr << text << "\n";
        if (keepAlive) {
            pausedByFailure = true;
            cancellation->cancel();
        }
    };
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = parseSbrunOptions(argc, argv, error);
    if (!options) {
        std::cerr << "sbrun: " << error << "\n" << sbrunUsage;
        return 2;
    }
    const auto source = readFile(options->file);
    if (!source) {
        std::cerr << "sbrun: cannot read " << options->file << "\n";
        return 2;
    }
    if (options->validateOnly) {
        const std::string name = options->sourceName.value_or(std::filesystem::path(options->file).filename().string());
        return report(BasicInterpreter::validate(*source, name));
    }
    std::ofstream graphicsOut;
    if (options->graphicsEventsFile) {
        graphicsOut.open(*options->graphicsEventsFile, std::ios::binary | std::ios::trunc);
        if (!graphicsOut) {
            std::cerr << "sbrun: cannot write " << *options->graphicsEventsFile << "\n";
            return 2;
        }
    }
    const BasicExecutionResult result =
        BasicInterpreter::run(parameters(*options, *source, options->graphicsEventsFile ? &graphicsOut : nullptr));
    std::cout << result.output << std::flush;
    const int reported = report(result.diagnostics);
    const int status = pausedByFailure ? 1 : reported;
    if (options->stats) std::cerr << "statements: " << result.executedStatements << "\n";
    // Once the output is out, the process ends without tearing down the run's values one by one
    // (a million array entries take noticeable time). Native libraries' helpers end normally.
    if (!options->nativeLibraryDirectory) {
        std::cerr.flush();
        if (graphicsOut.is_open()) graphicsOut.close();
        std::_Exit(status);
    }
    return status;
}
