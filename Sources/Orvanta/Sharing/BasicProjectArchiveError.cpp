/*
 * Gives each BasicProjectArchiveError a fixed user-facing sentence chosen by its case, built once
 * in the constructor so what() only returns the stored text.
 */
#include "Sharing/BasicProjectArchiveError.hpp"

#include "Foundation/BasicPlatformWording.hpp"

namespace {
std::string describe(BasicProjectArchiveError::Case errorCase)
{
    switch (errorCase) {
    case BasicProjectArchiveError::Case::invalidArchive:
        return "The shared project archive is invalid or contains unsafe paths.";
    case BasicProjectArchiveError::Case::archiveTooLarge:
        return "The shared project expands beyond the 50 MB safety limit.";
    case BasicProjectArchiveError::Case::archiveToolFailed:
        return BasicPlatformWording::adapted("macOS could not package or extract the shared project.");
    }
    // Reached only for a value outside the three enumerators, and gives an empty description.
    return {};
}
} // namespace

BasicProjectArchiveError::BasicProjectArchiveError(Case errorCase) : case_(errorCase), description_(describe(errorCase))
{
}
