/*
 * Declares an exception that pairs a Case with its message, so code that catches it can branch on
 * errorCase() instead of matching text. The constructor is private, so every error comes from one
 * of the static factories, and each factory fixes both its case and its wording.
 */
#pragma once
// Failures of loading and calling a compiled native library; the description is the user's text.
#include <stdexcept>
#include <string>

class BasicSwiftLibraryRuntimeError : public std::runtime_error {
public:
    // Each value has exactly one factory of the same name below.
    enum class Case {
        invalidArtifactName,
        incompatiblePlatform,
        incompatibleArchitecture,
        libraryOpenFailed,
        systemPolicyDenied,
        missingEntryPoint,
        namespaceMismatch,
        invalidBridgeResponse,
        providerCallFailed,
        brokerUnavailable,
        brokerRequestFailed,
        runtimeApprovalRequired,
        missingBuildMetadata,
        providerCreationFailed,
        brokerTimeout,
        artifactTooLarge,
    };

    static BasicSwiftLibraryRuntimeError invalidArtifactName(const std::string& name);
    static BasicSwiftLibraryRuntimeError incompatiblePlatform(const std::string& expected, const std::string& found);
    static BasicSwiftLibraryRuntimeError incompatibleArchitecture(const std::string& expected,
                                                                  const std::string& found);
    static BasicSwiftLibraryRuntimeError libraryOpenFailed(const std::string& message);
    static BasicSwiftLibraryRuntimeError systemPolicyDenied(const std::string& message);
    static BasicSwiftLibraryRuntimeError missingEntryPoint(const std::string& symbol);
    static BasicSwiftLibraryRuntimeError namespaceMismatch(const std::string& expected, const std::string& found);
    static BasicSwiftLibraryRuntimeError invalidBridgeResponse(const std::string& message);
    static BasicSwiftLibraryRuntimeError providerCallFailed(const std::string& message);
    static BasicSwiftLibraryRuntimeError brokerUnavailable(const std::string& message);
    static BasicSwiftLibraryRuntimeError brokerRequestFailed(const std::string& message);
    static BasicSwiftLibraryRuntimeError runtimeApprovalRequired();
    static BasicSwiftLibraryRuntimeError missingBuildMetadata();
    static BasicSwiftLibraryRuntimeError providerCreationFailed();
    static BasicSwiftLibraryRuntimeError brokerTimeout();
    static BasicSwiftLibraryRuntimeError artifactTooLarge();

    // The case is copied along with the exception, so it survives being caught by value or by
    // reference.
    Case errorCase() const { return case_; }

private:
    // Private so that no error can be built from a case and a message that do not belong together.
    BasicSwiftLibraryRuntimeError(Case errorCase, const std::string& description);
    // Set once in the constructor and returned by errorCase().
    Case case_;
};
