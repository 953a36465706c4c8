/*
 * Factory functions that pair each error case with its user-facing message. Two of them pass the
 * caller's text through verbatim; the others wrap their arguments in fixed wording.
 */
#include "Packages/BasicSwiftLibraryError.hpp"

BasicSwiftLibraryError BasicSwiftLibraryError::invalidPackage(std::string message)
{
    return {Case::invalidPackage, message};
}

BasicSwiftLibraryError BasicSwiftLibraryError::invalidManifest(std::string message)
{
    return {Case::invalidManifest, message};
}

BasicSwiftLibraryError BasicSwiftLibraryError::unsupportedManifestVersion(std::int64_t version)
{
    // The version is formatted into the text, so version 2 gives "Unsupported .swlib manifest
    // version 2.".
    return {Case::unsupportedManifestVersion, "Unsupported .swlib manifest version " + std::to_string(version) + "."};
}

BasicSwiftLibraryError BasicSwiftLibraryError::swiftParseFailed(std::string file, std::string output)
{
    // The file name and the tool's output are joined by a colon and a newline so the output starts
    // on its own line.
    return {Case::swiftParseFailed, "Swift parsing failed for " + file + ":\n" + output};
}

BasicSwiftLibraryError BasicSwiftLibraryError::providerDeclarationMissing(std::string providerType)
{
    return {Case::providerDeclarationMissing,
            "Could not find a " + providerType +
                " declaration conforming to BasicLibraryRuntimeProvider with a namespace and invoke implementation."};
}

BasicSwiftLibraryError BasicSwiftLibraryError::buildFailed(std::string output)
{
    // Every buildFailed message gets this prefix, so the signing errors in checkSignature show it
    // before their own lead-in line.
    return {Case::buildFailed, "Swift library compilation failed:\n" + output};
}

BasicSwiftLibraryError BasicSwiftLibraryError::productArtifactNotFound(std::string product, std::string directory)
{
    return {Case::productArtifactNotFound,
            "SwiftPM built successfully but did not produce the dynamic library for '" + product + "' in " + directory +
                "."};
}

BasicSwiftLibraryError BasicSwiftLibraryError::packageMustBuildDynamicLibrary()
{
    return {Case::packageMustBuildDynamicLibrary,
            "The .swlib Package.swift must declare its library product with type: .dynamic."};
}

BasicSwiftLibraryError BasicSwiftLibraryError::trustRequired()
{
    return {Case::trustRequired,
            "Building a .swlib executes its Swift package manifest and build tools. Review the "
            "source and explicitly trust the package before compiling it."};
}
