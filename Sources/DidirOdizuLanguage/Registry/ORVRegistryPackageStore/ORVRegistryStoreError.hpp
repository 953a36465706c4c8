/*
 * A runtime_error that also records which store failure occurred. The constructor is private, so
 * instances come only from the two static factories, and errorCase() lets a catcher tell the cases
 * apart without reading the message.
 */
#pragma once
// The downloaded package store's own failures; the message is what users see.
#include <stdexcept>
#include <string>

class ORVRegistryStoreError : public std::runtime_error {
public:
    enum class Case {
        packageNotInstalled,
        invalidPathComponent,
        archiveTooLarge,
        checksumMismatch,
        cachedArchiveUnavailable,
        packageOutsideStore,
    };

    // This is the only way to get a message that names the package. For example, slug "x" and
    // version "1.0.0" give "x 1.0.0 is not installed locally."
    static ORVRegistryStoreError packageNotInstalled(const std::string& slug, const std::string& version)
    {
        return {Case::packageNotInstalled, slug + " " + version + " is not installed locally."};
    }
    static ORVRegistryStoreError make(Case errorCase);

    Case errorCase() const noexcept { return case_; }

private:
    ORVRegistryStoreError(Case errorCase, const std::string& message)
        : std::runtime_error(message), case_(errorCase) { }
    Case case_;
};
