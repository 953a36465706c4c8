/*
 * Gives each failure of the native package model a Case tag and a message for users. Callers get
 * errors only from the static factories, which build the message from their arguments. errorCase
 * tells the kinds apart and errorDescription returns that message, so equality compares both.
 */
#pragma once
// The error of the native (.swlib) package model; its message is what users see.
#include <cstdint>
#include <stdexcept>
#include <string>

class BasicSwiftLibraryError : public std::runtime_error {
public:
    enum class Case {
        invalidPackage,
        invalidManifest,
        unsupportedManifestVersion,
        swiftParseFailed,
        providerDeclarationMissing,
        buildFailed,
        productArtifactNotFound,
        packageMustBuildDynamicLibrary,
        trustRequired,
    };

    static BasicSwiftLibraryError invalidPackage(std::string message);
    static BasicSwiftLibraryError invalidManifest(std::string message);
    static BasicSwiftLibraryError unsupportedManifestVersion(std::int64_t version);
    static BasicSwiftLibraryError swiftParseFailed(std::string file, std::string output);
    static BasicSwiftLibraryError providerDeclarationMissing(std::string providerType);
    static BasicSwiftLibraryError buildFailed(std::string output);
    static BasicSwiftLibraryError productArtifactNotFound(std::string product, std::string directory);
    static BasicSwiftLibraryError packageMustBuildDynamicLibrary();
    static BasicSwiftLibraryError trustRequired();

    Case errorCase() const noexcept { return case_; }
    // Copies what(), the text handed to std::runtime_error.
    std::string errorDescription() const { return what(); }

    // Same case and same message (the message is built from every payload).
    friend bool operator==(const BasicSwiftLibraryError& a, const BasicSwiftLibraryError& b)
    {
        return a.case_ == b.case_ && std::string(a.what()) == b.what();
    }

private:
    // Private, so no error can carry a message that its factory did not build.
    BasicSwiftLibraryError(Case errorCase, const std::string& message) : std::runtime_error(message), case_(errorCase)
    {
    }
    Case case_;
};
