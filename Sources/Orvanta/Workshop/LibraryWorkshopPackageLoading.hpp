#pragma once
// Reading a library package for the workshop: everything a load needs, read before any state
// changes, so that a failed load leaves the open package untouched. Safe on any thread.
#include "EditorServices/BasicLibraryEntry.hpp"
#include "Packages/BasicSourceLibraryManifest.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

struct LibraryWorkshopLoadedPackage {
    std::filesystem::path packageURL;
    std::optional<BasicSwiftLibraryManifest> packageManifest;
    std::optional<BasicSourceLibraryManifest> sourceLibraryManifest;
    std::vector<BasicLibraryEntry> libraryEntries;
    std::vector<std::filesystem::path> sourceFiles;
    QString sourceText;
    std::optional<std::filesystem::path> exampleURL;
    QString exampleText;
};

namespace LibraryWorkshopPackageLoading {

// The folder itself, or the folder of a chosen manifest.json; ".sblib" folders are portable
// packages, everything else is read as a native package (parsed with the Swift toolchain).
// Throws with the failure's user-facing message.
LibraryWorkshopLoadedPackage read(const std::filesystem::path& url);

// Sorted by file name in plain character order, ties in their given order.
std::vector<std::filesystem::path> sortedByFileName(std::vector<std::filesystem::path> files);

// The text of a UTF-8 file; throws when it cannot be read or is not UTF-8.
QString readUTF8(const std::filesystem::path& file);

} // namespace LibraryWorkshopPackageLoading
