/*
 * Maps each shelf error case to the message shown to the user. The constructor passes that message
 * to runtime_error, so what() returns it, while the case and the raw payload are kept alongside.
 * Named factories build the three cases that carry a payload, and make builds any case with an
 * empty payload.
 */
#include "Shelf/ORVRegistryShelfError.hpp"

namespace {

// Only unsafeArchivePath, updateDependenciesUnresolved and archiveToolFailed append the payload;
// the other messages are fixed. A value not matched by any label falls out of the switch and
// yields an empty message.
std::string describe(ORVRegistryShelfError::Case errorCase, const std::string& payload)
{
    using Case = ORVRegistryShelfError::Case;
    switch (errorCase) {
    case Case::unsafeArchivePath: return "The package contains an unsafe ZIP path: " + payload;
    case Case::updateDependenciesUnresolved:
        return "The new version was not committed because its installed dependency graph is unresolved. The "
               "previous version remains installed.\n\n" +
            payload;
    case Case::archiveToolFailed: return "The archive could not be processed. " + payload;
    case Case::archiveTooLarge: return "This library archive exceeds the Registry's 50 MB upload/download limit.";
    case Case::invalidArchive: return "The downloaded ZIP is empty or contains too many entries.";
    case Case::symbolicLinkNotAllowed:
        return "The package contains a symbolic link. ORV won't extract symbolic links from registry packages.";
    case Case::expandedArchiveTooLarge: return "The extracted package exceeds ORV's 250 MB safety limit.";
    case Case::swlibPackageMissing: return "The ZIP did not contain a folder ending in .swlib with a manifest.json.";
    case Case::packageIdentityMismatch:
        return "The downloaded package's namespace or version does not match the Registry listing.";
    case Case::packageFilesMissing: return "Publishing requires manifest.json and Package.swift.";
    case Case::tooManyLocalCopies:
        return "There are too many local copies of this package version. Move or remove an older copy before "
               "downloading again.";
    case Case::updateChangedDuringReview:
        return "The Registry update changed while it was being reviewed. Check for updates again before installing.";
    }
    return {};
}

} // namespace

// The base class is initialized before the members, so describe reads payload before it is moved
// into payload_.
ORVRegistryShelfError::ORVRegistryShelfError(Case errorCase, std::string payload)
    : std::runtime_error(describe(errorCase, payload)), case_(errorCase), payload_(std::move(payload))
{
}

ORVRegistryShelfError ORVRegistryShelfError::unsafeArchivePath(const std::string& path)
{
    return {Case::unsafeArchivePath, path};
}

ORVRegistryShelfError ORVRegistryShelfError::updateDependenciesUnresolved(const std::string& detail)
{
    return {Case::updateDependenciesUnresolved, detail};
}

ORVRegistryShelfError ORVRegistryShelfError::archiveToolFailed(const std::string& detail)
{
    return {Case::archiveToolFailed, detail};
}

// The payload is empty, which suits the cases whose messages ignore it.
ORVRegistryShelfError ORVRegistryShelfError::make(Case errorCase) { return {errorCase, {}}; }
