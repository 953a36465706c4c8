/*
 * Builds the four kinds of extension error, each with its user-facing message, a payload and a
 * version.
 */
#include "Core/BasicExtensionError.hpp"

// The message goes to std::runtime_error and is what what() returns; payload and version are kept
// for callers that inspect the error.
BasicExtensionError::BasicExtensionError(Kind kind, std::string message, std::string payload, std::int64_t version)
    : std::runtime_error(std::move(message)), kind_(kind), payload_(std::move(payload)), version_(version)
{
}

BasicExtensionError BasicExtensionError::invalidNamespace(const std::string& ns)
{
    return BasicExtensionError(Kind::invalidNamespace, "Invalid extension namespace '" + ns + "'.", ns, 0);
}

BasicExtensionError BasicExtensionError::duplicateNamespace(const std::string& ns)
{
    return BasicExtensionError(Kind::duplicateNamespace, "An extension named '" + ns + "' is already registered.", ns,
                               0);
}

BasicExtensionError BasicExtensionError::unsupportedManifestVersion(std::int64_t version)
{
    return BasicExtensionError(Kind::unsupportedManifestVersion,
                               "Unsupported executable extension manifest version " + std::to_string(version) + ".", {},
                               version);
}

BasicExtensionError BasicExtensionError::invalidManifest(const std::string& message)
{
    // The payload repeats the message, and version stays 0 as in the namespace errors.
    return BasicExtensionError(Kind::invalidManifest, message, message, 0);
}
