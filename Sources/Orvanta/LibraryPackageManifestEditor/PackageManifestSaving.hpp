#pragma once
// Turning a draft into the package's manifest.json: build and check the manifest, write it,
// check the whole package with it, and put the previous file back when that check fails.
#include "LibraryPackageManifestEditor/PackageManifestDraft.hpp"
#include "LibraryPackageManifestEditor/PackageManifestEditorInputs.hpp"

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

namespace PackageManifestSaving {

// The manifests a draft is saved as: trimmed texts, capabilities ascending.
BasicSourceLibraryManifest sourceManifest(const PackageManifestDraft& draft, const BasicSourceLibraryManifest& saved);
BasicSwiftLibraryManifest nativeManifest(const PackageManifestDraft& draft, const BasicSwiftLibraryManifest& saved);

// One save in progress: the file written and what it replaced.
struct Write {
    std::filesystem::path packageURL;
    std::filesystem::path file;
    std::optional<std::string> previousBytes; // absent when there was no readable file
    std::optional<BasicSwiftLibraryManifest> nativeManifest;
    std::optional<BasicSourceLibraryManifest> sourceManifest;
    std::optional<QString> failure; // set when nothing was written
};

// Reads the current file, builds the manifest of the form's kind, checks a native one, and
// writes it atomically. On failure the file is untouched.
Write write(const PackageManifestDraft& draft, const PackageManifestEditorInputs& inputs);

// Checks the package with the written manifest: the source library's reader, or the native
// package parser (which runs the Swift front end, so this can take seconds). On failure the
// previous bytes go back, when there were any, and the failure's text is returned.
std::optional<QString> check(const Write& written);

} // namespace PackageManifestSaving
