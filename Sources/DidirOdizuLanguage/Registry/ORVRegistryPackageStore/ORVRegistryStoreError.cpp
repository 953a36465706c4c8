/*
 * Builds store errors from their case alone, each case paired with its fixed user-facing message.
 * A case whose message needs package details gets only a partial message here.
 */
#include "Registry/ORVRegistryPackageStore/ORVRegistryStoreError.hpp"

ORVRegistryStoreError ORVRegistryStoreError::make(Case errorCase)
{
    switch (errorCase) {
    case Case::packageNotInstalled: break;
    case Case::invalidPathComponent: return {errorCase, "The package identifier contains unsupported path characters."};
    case Case::archiveTooLarge: return {errorCase, "The registry archive exceeds the 50 MB download limit."};
    case Case::checksumMismatch:
        return {errorCase, "The cached or downloaded registry archive did not match its published SHA-256 checksum."};
    case Case::cachedArchiveUnavailable:
        return {errorCase,
                "This cached archive has no valid verification record. Download it again from the Registry "
                "before restoring it."};
    case Case::packageOutsideStore:
        return {errorCase, "The package source path is outside the ORV managed package store."};
    }
    // packageNotInstalled breaks out of the switch to reach this line, as does any value outside
    // the listed cases. The message lacks the slug and version, which only the
    // packageNotInstalled(slug, version) factory supplies.
    return {Case::packageNotInstalled, " is not installed locally."};
}
