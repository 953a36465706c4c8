/*
 * Checks that ORVRegistryShelfError gives each case a fixed message with an empty payload, and
 * that cases built from a string put that string after their fixed text.
 */
#include "Shelf/ORVRegistryShelfError.hpp"

#include <gtest/gtest.h>

using Case = ORVRegistryShelfError::Case;

TEST(ShelfError, EveryCaseGivesItsFixedMessage)
{
    // Pairs each case with its exact expected message; none of these carries a payload.
    const std::pair<Case, const char*> table[] = {
        {Case::archiveTooLarge, "This library archive exceeds the Registry's 50 MB upload/download limit."},
        {Case::invalidArchive, "The downloaded ZIP is empty or contains too many entries."},
        {Case::symbolicLinkNotAllowed,
         "The package contains a symbolic link. ORV won't extract symbolic links from registry packages."},
        {Case::expandedArchiveTooLarge, "The extracted package exceeds ORV's 250 MB safety limit."},
        {Case::swlibPackageMissing, "The ZIP did not contain a folder ending in .swlib with a manifest.json."},
        {Case::packageIdentityMismatch,
         "The downloaded package's namespace or version does not match the Registry listing."},
        {Case::packageFilesMissing, "Publishing requires manifest.json and Package.swift."},
        {Case::tooManyLocalCopies,
         "There are too many local copies of this package version. Move or remove an "
         "older copy before downloading again."},
        {Case::updateChangedDuringReview,
         "The Registry update changed while it was being reviewed. Check for updates again before installing."},
    };
    for (const auto& [errorCase, message] : table) {
        const auto error = ORVRegistryShelfError::make(errorCase);
        EXPECT_EQ(error.errorCase(), errorCase);
        EXPECT_STREQ(error.what(), message);
        EXPECT_EQ(error.payload(), "");
    }
}

TEST(ShelfError, PayloadFollowsTheFixedText)
{
    // The path is kept verbatim as the payload and appended after a colon and a space, with its
    // dot-dot, space and backslash left unescaped.
    const auto unsafe = ORVRegistryShelfError::unsafeArchivePath("../a b\\c");
    EXPECT_EQ(unsafe.errorCase(), Case::unsafeArchivePath);
    EXPECT_STREQ(unsafe.what(), "The package contains an unsafe ZIP path: ../a b\\c");
    EXPECT_EQ(unsafe.payload(), "../a b\\c");

    const auto tool = ORVRegistryShelfError::archiveToolFailed("Not a zip archive\n");
    EXPECT_EQ(tool.errorCase(), Case::archiveToolFailed);
    // The tool output follows the fixed text after one space, and its trailing newline is kept.
    EXPECT_STREQ(tool.what(), "The archive could not be processed. Not a zip archive\n");

    const auto graph = ORVRegistryShelfError::updateDependenciesUnresolved("Missing dependency: Sprites");
    EXPECT_EQ(graph.errorCase(), Case::updateDependenciesUnresolved);
    // Here the detail follows a blank line: two newlines separate it from the fixed text.
    EXPECT_STREQ(graph.what(),
                 "The new version was not committed because its installed dependency graph is "
                 "unresolved. The previous version remains installed.\n\nMissing dependency: Sprites");
}
