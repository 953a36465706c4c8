/*
 * Builds the two kinds of manifest error. The description passed to runtime_error is what what()
 * and errorDescription() return, and only unsupportedFormat stores a version; invalidManifest
 * stores 0.
 */
#include "EditorServices/BasicLibraryManifestError.hpp"

BasicLibraryManifestError::BasicLibraryManifestError(Kind kind, std::int64_t formatVersion,
                                                     const std::string& description)
    : std::runtime_error(description), kind_(kind), formatVersion_(formatVersion)
{
}

BasicLibraryManifestError BasicLibraryManifestError::unsupportedFormat(std::int64_t formatVersion)
{
    // For example, version 2 gives "Unsupported Didir Odizu library format version 2."
    return BasicLibraryManifestError(Kind::unsupportedFormat, formatVersion,
                                     "Unsupported Didir Odizu library format version " + std::to_string(formatVersion) +
                                         ".");
}

BasicLibraryManifestError BasicLibraryManifestError::invalidManifest(const std::string& message)
{
    return BasicLibraryManifestError(Kind::invalidManifest, 0, message);
}
