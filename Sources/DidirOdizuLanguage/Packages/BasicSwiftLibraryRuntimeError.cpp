/*
 * Builds each runtime error from a fixed case and the text a user sees, filling in the names,
 * platforms or loader messages the caller passes. Every factory goes through the one private
 * constructor, which runs the text through BasicPlatformWording::adapted before it becomes what().
 * Callers therefore get the adapted wording from what() and the case from errorCase().
 */
#include "Packages/BasicSwiftLibraryRuntimeError.hpp"

#include "Foundation/BasicPlatformWording.hpp"

using Error = BasicSwiftLibraryRuntimeError;

// Only the adapted text is stored, in std::runtime_error; the unadapted description is not kept.
Error::BasicSwiftLibraryRuntimeError(Case errorCase, const std::string& description)
    : std::runtime_error(BasicPlatformWording::adapted(description)), case_(errorCase)
{
}

Error Error::invalidArtifactName(const std::string& name)
{
    return {Case::invalidArtifactName, "The native library artifact name is invalid: " + name};
}

Error Error::incompatiblePlatform(const std::string& expected, const std::string& found)
{
    // expected is the host platform and found is the one recorded for the library; the sentence
    // names found first.
    return {Case::incompatiblePlatform,
            "This library was built for " + found + ", but this copy of ORV runs on " + expected +
                ". Rebuild the library on this Mac."};
}

Error Error::incompatibleArchitecture(const std::string& expected, const std::string& found)
{
    return {Case::incompatibleArchitecture,
            "This library was built for " + found + ", but this Mac uses " + expected +
                ". Rebuild the library on this Mac."};
}

// Carries the dynamic loader's own text; the loader uses this case for every dlopen failure other
// than EPERM.
Error Error::libraryOpenFailed(const std::string& message)
{
    return {Case::libraryOpenFailed, "macOS could not load the native library: " + message};
}

// The loader chooses this case when dlopen fails with errno EPERM; the loader's message is
// appended after the fixed explanation.
Error Error::systemPolicyDenied(const std::string& message)
{
    return {Case::systemPolicyDenied,
            "macOS security policy refused to load this native extension (EPERM). This is an operating-system "
            "decision, not a "
            "BASIC runtime error or a package-checksum failure. ORV has kept the IDE running and disabled this "
            "extension for "
            "the current run. Details: " +
                message};
}

Error Error::missingEntryPoint(const std::string& symbol)
{
    return {Case::missingEntryPoint,
            "The compiled library is missing its ORV runtime entry point '" + symbol +
                "'. Rebuild it with a current version of Orvanta."};
}

Error Error::namespaceMismatch(const std::string& expected, const std::string& found)
{
    return {Case::namespaceMismatch,
            "The library declared namespace '" + found + "', but its manifest expects '" + expected + "'."};
}

Error Error::invalidBridgeResponse(const std::string& message)
{
    return {Case::invalidBridgeResponse, "The native library returned an invalid response: " + message};
}

// The provider's own error text is used as it is, with no prefix, so the user sees exactly what
// the library reported.
Error Error::providerCallFailed(const std::string& message) { return {Case::providerCallFailed, message}; }

Error Error::runtimeApprovalRequired()
{
    return {Case::runtimeApprovalRequired,
            "This native library has not been approved to run. Review its source and explicitly enable it for BASIC "
            "programs first."};
}

Error Error::missingBuildMetadata()
{
    return {Case::missingBuildMetadata,
            "The library has not been built for this copy of Orvanta. Build it again from Library Workshop."};
}

// Raised when the library's create entry point returns null.
Error Error::providerCreationFailed()
{
    return {Case::providerCreationFailed, "The native library could not create its BASIC provider."};
}

Error Error::brokerUnavailable(const std::string& message)
{
    return {Case::brokerUnavailable, "The isolated native-library host is unavailable: " + message};
}

Error Error::brokerRequestFailed(const std::string& message)
{
    return {Case::brokerRequestFailed, "The isolated native-library host rejected the request: " + message};
}

Error Error::brokerTimeout()
{
    return {Case::brokerTimeout, "The isolated native-library host did not respond before the request timed out."};
}

Error Error::artifactTooLarge()
{
    return {Case::artifactTooLarge, "The compiled native library exceeds the safe runtime transfer limit."};
}
