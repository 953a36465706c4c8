#pragma once
// Reads native (.swlib) library packages: checks their shape, proves their Swift sources parse
// with the real front end, and finds the provider's public members.
#include "Packages/BasicSwiftLibraryParseResult.hpp"

#include <filesystem>
#include <optional>
#include <string>

struct BasicSwiftLibraryCompiler {
    std::string swiftExecutable = "swift";
    std::optional<std::string> codeSigningIdentity;
    std::optional<std::string> expectedTeamIdentifier;

    // The package folder of a selection: the folder of a selected "<pkg>.swlib/manifest.json"
    // (any letter case), else the standardised selection itself.
    static std::filesystem::path packageURL(const std::filesystem::path& selection);

    // Runs "swiftc -frontend -parse" over every source under Sources (sorted by path, the
    // generated bridge left out) and discovers the provider's members. Blocks the calling thread
    // for one child process per source file: never call it on the GUI thread. Throws
    // BasicSwiftLibraryError, manifest reading errors and BasicPlatformError.
    BasicSwiftLibraryParseResult parse(const std::filesystem::path& selection) const;
};
