#pragma once
// Reads native (.swlib) library packages: checks their shape, proves their Swift sources parse
// with the real front end, and finds the provider's public members.
#include "Packages/BasicSwiftLibraryBuildConfiguration.hpp"
#include "Packages/BasicSwiftLibraryBuildResult.hpp"
#include "Packages/BasicSwiftLibraryParseResult.hpp"

#include <filesystem>
#include <optional>
#include <string>

struct BasicSwiftLibraryCompiler {
    std::string swiftExecutable = "swift";
    std::optional<std::string> codeSigningIdentity;
    std::optional<std::string> expectedTeamIdentifier;
    // The signing tool, run only when a signing identity is given (absent on Linux; the user
    // interface never passes an identity).
    std::string signingTool = "/usr/bin/codesign";

    // The package folder of a selection: the folder of a selected "<pkg>.swlib/manifest.json"
    // (any letter case), else the standardised selection itself.
    static std::filesystem::path packageURL(const std::filesystem::path& selection);

    // Runs "swiftc -frontend -parse" over every source under Sources (sorted by path, the
    // generated bridge left out) and discovers the provider's members. Blocks the calling thread
    // for one child process per source file: never call it on the GUI thread. Throws
    // BasicSwiftLibraryError, manifest reading errors and BasicPlatformError.
    BasicSwiftLibraryParseResult parse(const std::filesystem::path& selection) const;

    // Builds a trusted package's dynamic library product with the Swift package manager and
    // writes lib<product>.so, its completion dictionary, dependency graph and build metadata into
    // `outputDirectory` (default <package>/Artifacts). Runs the package's manifest and build
    // tools and blocks for the whole build: keep it off the GUI thread. Throws
    // BasicSwiftLibraryError, BasicPlatformError and the parse's errors.
    BasicSwiftLibraryBuildResult compile(const std::filesystem::path& selection,
                                         BasicSwiftLibraryBuildConfiguration configuration, bool trustedPackage,
                                         const std::optional<std::filesystem::path>& outputDirectory) const;

    // Writes ORVRuntimeBridge.generated.swift into the deepest target of the manifest's product
    // that holds provider sources. Refuses to replace a file of that name it did not write.
    void installRuntimeBridge(const BasicSwiftLibraryParseResult& parsed) const;
};
