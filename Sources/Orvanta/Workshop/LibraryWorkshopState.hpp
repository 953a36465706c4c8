#pragma once
// Everything the workshop's pages show and edit: the open package, its manifests, source files
// and example, the package dictionary being written, the dependency review, the create form, and
// the flags of the workshop's sheets and dialogs. Written only through LibraryBuilderWorkspace::update.
#include "Workshop/LibraryWorkshopPage.hpp"

#include "EditorServices/BasicLibraryEntry.hpp"
#include "EditorServices/BasicLibraryManifest.hpp"
#include "Packages/BasicSourceLibraryManifest.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"
#include "Packages/BasicSwiftLibraryStarter.hpp"
#include "Packages/BasicSwiftPackageDependencyInspection.hpp"

#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// Set by the main window; the workshop never changes them.
struct LibraryWorkshopInputs {
    bool isActive = true;
    // Installs a reference dictionary into the catalog and returns the catalog's message.
    std::function<QString(const BasicLibraryManifest&)> onSaved;
    // Hands a native package folder and a build configuration to the trust-and-link flow.
    std::function<void(const std::optional<std::filesystem::path>&, const QString&)> onBuildSwiftLibrary;
    // Asks the main window to reread its catalog.
    std::function<void()> onCatalogChanged;
    // Page raw value, package open, portable package.
    std::function<void(const QString&, bool, bool)> onContextChanged;
};

struct LibraryWorkshopState {
    std::optional<std::filesystem::path> packageURL;
    std::optional<BasicSwiftLibraryManifest> packageManifest;
    std::optional<BasicSourceLibraryManifest> sourceLibraryManifest;
    std::vector<BasicLibraryEntry> libraryEntries;
    std::optional<QString> selectedDictionarySymbolID;
    QString dictionaryDraft;
    std::map<QString, QString> dictionaryDescriptions;
    std::vector<std::filesystem::path> sourceFiles;
    std::optional<std::filesystem::path> sourceURL;
    QString sourceText;
    bool sourceIsDirty = false;
    std::optional<std::filesystem::path> exampleURL;
    QString exampleText;
    QString status = QStringLiteral("Ready to create your first library.");
    LibraryWorkshopPage selectedPage = LibraryWorkshopPage::overview;
    std::optional<std::filesystem::path> accessScopeURL;
    QString hostBuildConfiguration = QStringLiteral("release");
    int manifestEditorRevision = 0;
    std::vector<BasicSwiftPackageDependencyInspection> dependencyInspections;
    bool isInspectingDependencies = false;
    int dependencyInspectionRevision = 0;
    QString dependencyInspectionProgress = QStringLiteral("Preparing dependency inspection…");
    std::optional<QString> dependencyInspectionError;
    bool showingCreate = false;
    QString libraryName = QStringLiteral("My First Library");
    QString author = fullUserName();
    QString summary = QStringLiteral("A collection of helpful Didir Odizu commands.");
    BasicSwiftLibraryStarter starter = BasicSwiftLibraryStarter::math;
    LibraryWorkshopPackageKind packageKind = LibraryWorkshopPackageKind::swiftNative;
    std::optional<std::filesystem::path> projectRoot = ownProjectRoot();
    bool showingMoreOptions = false;
    bool showingDictionaryTools = false;
    bool showingNativeLibraryManager = false;
    bool showingRegistryShelf = false;
    bool showingUnsavedClose = false;
    bool showingError = false;
    QString errorMessage;

    // A package is open and one of its manifests is known.
    bool isInProject() const { return packageURL && (packageManifest || sourceLibraryManifest); }
    bool isSourceLibrary() const { return sourceLibraryManifest.has_value(); }

    // The user's full name from the account database (the login name when it records none).
    static QString fullUserName();
    // The product's own source checkout, found upwards from where the workshop was built.
    static std::optional<std::filesystem::path> ownProjectRoot();
};
