/*
 * Creates new dictionary documents and names their tab from the file or the manifest.
 */
#include "LibraryDictionaryWorkspace/LibraryBuilderDocument.hpp"

LibraryBuilderDocument LibraryBuilderDocument::newDocument()
{
    BasicLibraryManifest manifest;
    manifest.formatVersion = 1;
    manifest.name = "NewLibrary";
    manifest.version = "1.0.0";
    // The one manifest fills both manifest and savedManifest, so a new document starts with
    // hasUnsavedChanges false.
    return {QUuid::createUuid(), manifest, manifest, std::nullopt};
}

QString LibraryBuilderDocument::title() const
{
    if (fileURL) return QString::fromStdString(fileURL->filename().string());
    return QString::fromStdString(manifest.name) + QStringLiteral(".sblibrary.json");
}
