#pragma once
// Every completion dictionary the editor completes from and the libraries panel lists: the user's
// dictionaries in the Libraries folder, the built-in documentation, and the dictionaries of the
// installed source libraries and enabled native libraries. Each operation reports its outcome in
// `message`. GUI thread only; every operation is synchronous.
#include "EditorServices/BasicLibraryEntry.hpp"
#include "EditorServices/BasicLibraryManifest.hpp"

#include <QObject>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class LibraryCatalogStore : public QObject {
    Q_OBJECT
public:
    // Where the store reads and writes; `standard()` is the user's data folder and the
    // application's resources.
    struct Locations {
        // <data>/Orvanta/Libraries; its sibling "SourceLibraries" holds the installed source libraries.
        std::filesystem::path librariesFolder;
        // The installed native libraries; absent: the installed store's default folder.
        std::optional<std::filesystem::path> nativeLibrariesFolder;
        // The first-party System package among the resources; absent or missing: not installed.
        std::optional<std::filesystem::path> systemPackage;
        // Where the built-in documentation is looked up; absent: the importer's own lookup.
        std::optional<std::filesystem::path> resourceFolder;

        static Locations standard();
    };

    explicit LibraryCatalogStore(Locations locations = Locations::standard(), QObject* parent = nullptr);

    const std::vector<BasicLibraryEntry>& userEntries() const { return userEntries_; }
    const std::vector<std::string>& importedLibraryNames() const { return importedLibraryNames_; }
    const std::vector<BasicLibraryEntry>& bundledEntries() const { return bundledEntries_; }
    const std::vector<std::string>& bundledLibraryNames() const { return bundledLibraryNames_; }
    const std::vector<BasicLibraryEntry>& packageEntries() const { return packageEntries_; }
    const QString& message() const { return message_; }
    const std::filesystem::path& directoryURL() const { return locations_.librariesFolder; }
    const std::optional<QString>& firstPartyInstallWarning() const { return firstPartyInstallWarning_; }

    // The merged completion list: package entries, then built-in documentation, then the user's
    // dictionaries, a later entry replacing an earlier one of the same qualified name.
    const std::vector<BasicLibraryEntry>& entries() const { return entries_; }
    // The status line of an operation run by the main window on the catalog's behalf.
    void setMessage(const QString& text);

    // Rereads the Libraries folder, the source libraries and the enabled native libraries.
    void refresh();
    // Writes the dictionary into the Libraries folder (one file per library name) and refreshes.
    void installOrReplace(const BasicLibraryManifest& manifest);
    // A ".sblibrary.json" dictionary chosen by the user.
    void importLibrary(const std::filesystem::path& file);
    // A .NET XML documentation file chosen by the user.
    void importXMLDocumentation(const std::filesystem::path& file);

signals:
    // Any published field moved (entries, names or message).
    void changed();

private:
    // The destination of a dictionary named `name`, and the other files holding that name.
    struct Destination {
        std::filesystem::path file;
        std::vector<std::filesystem::path> otherMatches;
    };
    Destination destinationFor(const std::string& name) const;
    void mergeEntries();

    Locations locations_;
    std::vector<BasicLibraryEntry> userEntries_;
    std::vector<std::string> importedLibraryNames_;
    std::vector<BasicLibraryEntry> bundledEntries_;
    std::vector<std::string> bundledLibraryNames_;
    std::vector<BasicLibraryEntry> packageEntries_;
    QString message_;
    std::optional<QString> firstPartyInstallWarning_;
    std::vector<BasicLibraryEntry> entries_;
};
