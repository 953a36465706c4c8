#pragma once
// The registry shelf's own failures. The message (what()) is the text the footer shows; the
// three cases with a payload append it to their fixed text.
#include <stdexcept>
#include <string>

class ORVRegistryShelfError : public std::runtime_error {
public:
    enum class Case {
        unsafeArchivePath,
        updateDependenciesUnresolved,
        archiveToolFailed,
        archiveTooLarge,
        invalidArchive,
        symbolicLinkNotAllowed,
        expandedArchiveTooLarge,
        swlibPackageMissing,
        packageIdentityMismatch,
        packageFilesMissing,
        tooManyLocalCopies,
        updateChangedDuringReview,
    };

    // The entry name exactly as the archive lists it.
    static ORVRegistryShelfError unsafeArchivePath(const std::string& path);
    // The resolver's explanation of the unresolved graph.
    static ORVRegistryShelfError updateDependenciesUnresolved(const std::string& detail);
    // What the archive reader or writer reported.
    static ORVRegistryShelfError archiveToolFailed(const std::string& detail);
    // The cases without payload; a case with payload gets an empty one.
    static ORVRegistryShelfError make(Case errorCase);

    Case errorCase() const noexcept { return case_; }
    // The payload of the three cases that carry one, else empty.
    const std::string& payload() const noexcept { return payload_; }

private:
    ORVRegistryShelfError(Case errorCase, std::string payload);
    Case case_;
    std::string payload_;
};
