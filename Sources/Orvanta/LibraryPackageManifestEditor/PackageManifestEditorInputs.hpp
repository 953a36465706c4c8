#pragma once
// What the package settings page hands the manifest editor; the editor never changes it.
#include "LibraryPackageManifestEditor/PackageManifestCapabilityOptions.hpp"

#include "EditorServices/BasicLibraryEntry.hpp"
#include "Packages/BasicSourceLibraryManifest.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"
#include "Packages/BasicSwiftPackageDependencyInspection.hpp"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

struct PackageManifestEditorInputs {
    std::filesystem::path packageURL;
    std::optional<BasicSwiftLibraryManifest> nativeManifest;
    std::optional<BasicSourceLibraryManifest> sourceManifest;
    std::vector<BasicSwiftPackageDependencyInspection> packageDependencyInspections;
    std::vector<BasicLibraryEntry> discoveredEntries;
    QString buildConfiguration = QStringLiteral("release");
    // Told after a manifest was written and checked: the native one or the source one.
    std::function<void(const std::optional<BasicSwiftLibraryManifest>&,
                       const std::optional<BasicSourceLibraryManifest>&)>
        onSaved;
    std::vector<PackageManifestCapabilityOption> capabilityOptions = PackageManifestCapabilityOptions::all();

    // The form's kind: a portable package exactly when its source manifest is given.
    bool isSourceLibrary() const { return sourceManifest.has_value(); }
};
