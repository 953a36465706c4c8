#pragma once
// Reads installed .sblib source-library packages and finds the one an Import names.
#include "EditorServices/BasicLibraryEntry.hpp"
#include "Packages/BasicSourceLibraryLoadReport.hpp"
#include "Packages/BasicSourceLibraryManifest.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct BasicSourceLibraryPackageSource {
    BasicSourceLibraryManifest manifest;
    std::string source;
};

struct BasicImportedSourceLibraryPackage {
    std::filesystem::path packageURL; // the package folder
    BasicSourceLibraryManifest manifest;
    std::string source;
};

struct BasicSourceLibraryEntries {
    std::vector<BasicLibraryEntry> entries;
    std::vector<std::string> failures;
};

struct BasicSourceLibraryLoader {
    BasicSourceLibraryLoader() = delete;

    static constexpr std::uintmax_t maximumManifestBytes = 64'000;
    static constexpr std::uintmax_t maximumSourceBytes = 2'097'152;

    // The manifest and source text of the package folder. Throws BasicSourceLibraryError.
    static BasicSourceLibraryPackageSource source(const std::filesystem::path& packageFolder);

    // The first enabled package of `libraryDirectory` (in the file manager's order of folder
    // names) whose folder name without extension, manifest name or namespace equals the trimmed
    // `name` ignoring case. Throws BasicSourceLibraryError, or BasicPlatformError when the
    // folder cannot be listed.
    static BasicImportedSourceLibraryPackage importedPackage(std::string_view name,
                                                             const std::filesystem::path& libraryDirectory);

    // Copies a valid package into `libraryDirectory` under its own folder name with `enabled` set
    // as asked, replacing an installed package of that name; the previous copy comes back when
    // the copy fails. Links inside the package are copied as links. Returns the installed folder.
    // Throws BasicSourceLibraryError or BasicPlatformError.
    static std::filesystem::path install(const std::filesystem::path& packageFolder,
                                         const std::filesystem::path& libraryDirectory, bool enable);

    // Whether the program uses one of the namespaces with a member access (outside strings and
    // comments, ignoring case).
    static bool referencesNamespace(std::string_view programText, const std::vector<std::string>& names);
    // Every enabled package the program imports or uses. Never throws.
    static BasicSourceLibraryLoadReport loadReferenced(const std::filesystem::path& libraryDirectory,
                                                       std::string_view programText);
    // Every enabled package. Never throws.
    static BasicSourceLibraryLoadReport loadEnabled(const std::filesystem::path& libraryDirectory);

    // Completion entries of the public routines of every enabled package. Never throws.
    static BasicSourceLibraryEntries intelliSenseEntries(const std::filesystem::path& libraryDirectory);
    // The public routines of one library source: top-level Subs named "<namespace>_…".
    static std::vector<BasicLibraryEntry> topLevelIntelliSenseEntries(std::string_view source,
                                                                      std::string_view namespaceName);

    // The children of `libraryDirectory` whose extension is .sblib (hidden ones included), by
    // name: the localized case-insensitive order, or plain text order. Throws BasicPlatformError.
    static std::vector<std::filesystem::path> packageListing(const std::filesystem::path& libraryDirectory,
                                                             bool localizedOrder);
};
