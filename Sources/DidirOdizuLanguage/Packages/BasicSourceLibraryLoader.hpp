#pragma once
// Reads installed .sblib source-library packages and finds the one an Import names.
#include "Packages/BasicSourceLibraryManifest.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct BasicSourceLibraryPackageSource {
    BasicSourceLibraryManifest manifest;
    std::string source;
};

struct BasicImportedSourceLibraryPackage {
    std::filesystem::path packageURL; // the package folder
    BasicSourceLibraryManifest manifest;
    std::string source;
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
};
