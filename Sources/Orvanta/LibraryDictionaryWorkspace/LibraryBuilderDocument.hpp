#pragma once
// One tab of the reference dictionary workspace: the dictionary as edited, as last opened or
// saved, and the file it belongs to.
#include "EditorServices/BasicLibraryManifest.hpp"

#include <QString>
#include <QUuid>

#include <filesystem>
#include <optional>

struct LibraryBuilderDocument {
    QUuid id;
    BasicLibraryManifest manifest;
    BasicLibraryManifest savedManifest;
    std::optional<std::filesystem::path> fileURL;

    // A fresh id, no file, and "NewLibrary" 1.0.0 without entries as both manifests.
    static LibraryBuilderDocument newDocument();

    bool hasUnsavedChanges() const { return manifest != savedManifest; }
    // The file's name, else the manifest's name and ".sblibrary.json".
    QString title() const;
};
