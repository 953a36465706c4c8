/*
 * Helps tests that run whole BASIC programs through BasicInterpreter. runWithProviders fills the
 * run parameters with fixed limits, runs the source, and keeps the output and the first
 * diagnostic. runWithExtensions supplies the set that BasicNativeLibraryProviders::make builds.
 * ExtensionTestFolder gives a test its own working directory and removes it afterwards.
 */
#pragma once
// Whole runs with the built-in extension providers of one run.
#include <gtest/gtest.h>

#include "ExtensionProviders/BasicNativeLibraryProviders.hpp"
#include "Interpreter/BasicInterpreter.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

struct ExtensionRunResult {
    std::string output;
    std::string error; // the message of the run's first diagnostic, or empty
};

// Output is kept even when the run ends in an error, and any diagnostics after the first are
// dropped. Providers resolve relative file paths against the working directory.
inline ExtensionRunResult
runWithProviders(std::string source, std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> providers,
                 const std::filesystem::path& workingDirectory = std::filesystem::temp_directory_path())
{
    BasicRunParameters parameters;
    parameters.source = std::move(source);
    // These limits bound how many statements run, how long the run may take and how deep
    // subroutine calls may nest, so a runaway program ends with a diagnostic.
    parameters.statementLimit = 1'000'000;
    parameters.executionTimeout = 30;
    parameters.subroutineDepthLimit = 32;
    parameters.sourceName = "Main.sb";
    // Each run gets a cancellation object of its own.
    parameters.cancellation = std::make_shared<BasicExecutionCancellation>();
    parameters.extensionProviders = std::move(providers);
    parameters.workingDirectory = workingDirectory;
    const auto result = BasicInterpreter::run(parameters);
    ExtensionRunResult run;
    run.output = result.output;
    if (!result.diagnostics.empty()) run.error = result.diagnostics.front().message;
    return run;
}

// A run with the providers that BasicNativeLibraryProviders::make builds for `workingDirectory`.
inline ExtensionRunResult
runWithExtensions(std::string source,
                  const std::filesystem::path& workingDirectory = std::filesystem::temp_directory_path())
{
    // Passing null for the game controller state makes make build a fresh one, and the empty list
    // adds no native System providers.
    return runWithProviders(
        std::move(source), BasicNativeLibraryProviders::make(workingDirectory, nullptr, nullptr, {}), workingDirectory);
}

// A fresh folder under the system temporary folder, removed with the object.
struct ExtensionTestFolder {
    std::filesystem::path path;
    ExtensionTestFolder()
    {
        // mkdtemp fills in the six X characters in place, so it needs this writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-extensions-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        // canonical resolves symbolic links in the temporary path, so paths built from this one
        // match the resolved paths that providers put in their messages.
        path = std::filesystem::canonical(pattern);
    }
    ~ExtensionTestFolder()
    {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(path, ignored);
    }
    ExtensionTestFolder(const ExtensionTestFolder&) = delete;
    ExtensionTestFolder& operator=(const ExtensionTestFolder&) = delete;

    std::string read(const std::string& relative) const
    {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path / relative, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void write(const std::string& relative, const std::string& bytes) const
    {
        // Parent folders are created first, so a relative path with subfolders can be written.
        std::filesystem::create_directories((path / relative).parent_path());
        std::ofstream(path / relative, std::ios::binary) << bytes;
    }
};
