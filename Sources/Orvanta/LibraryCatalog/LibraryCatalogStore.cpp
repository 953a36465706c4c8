/*
 * Keeps the completion dictionaries from four sources and merges them into the single list the
 * editor completes from. These are the user's `.sblibrary.json` files, the bundled documentation,
 * installed source libraries and enabled native libraries. The constructor installs the bundled
 * system package and reads the bundled documentation once. `refresh` rereads the other sources and
 * remerges. Every operation ends by setting `message`, which emits `changed`. Install and import
 * write a dictionary file, pick its name by library name, and then refresh.
 */
#include "LibraryCatalog/LibraryCatalogStore.hpp"

#include "EditorServices/BasicCompletionQuery.hpp"
#include "EditorServices/BasicXMLDocumentationImporter.hpp"
#include "ExtensionProviders/BasicNativeLibraryRunLoader.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Foundation/BasicUserDirectories.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"

#include <QStringList>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

const std::string dictionarySuffix = ".sblibrary.json";

bool isDictionaryFile(const fs::path& path)
{
    const std::string name = path.filename().string();
    // The file name must end with the suffix, for example `Graphics.sblibrary.json`.
    return name.size() >= dictionarySuffix.size() &&
        name.compare(name.size() - dictionarySuffix.size(), dictionarySuffix.size(), dictionarySuffix) == 0;
}

// The folder's items; throws std::filesystem errors.
std::vector<fs::path> listing(const fs::path& folder)
{
    std::vector<fs::path> items;
    for (const auto& item : fs::directory_iterator(folder)) items.push_back(item.path());
    return items;
}

QString describe(const std::exception& error) { return QString::fromStdString(error.what()); }

// The name's letters, marks and digits, each run joined to the next with "-".
std::string baseFileName(const std::string& name)
{
    QStringList pieces;
    QString piece;
    for (char32_t c : QString::fromStdString(name).toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) {
            piece += QString::fromUcs4(&c, 1);
        } else if (!piece.isEmpty()) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty()) pieces << piece;
    // `"My Lib (v2)!"` gives `My-Lib-v2`. A name with no letters, marks or digits falls back to
    // `UserLibrary`.
    return pieces.isEmpty() ? std::string("UserLibrary") : pieces.join(u'-').toStdString();
}

// The installed store of native libraries at the configured folder (its default when absent).
BasicSwiftLibraryInstalledStore nativeStore(const std::optional<fs::path>& folder)
{
    // A fresh store is built for each call, so the catalog holds no native-store state between
    // operations.
    return BasicSwiftLibraryInstalledStore(folder);
}

} // namespace

LibraryCatalogStore::Locations LibraryCatalogStore::Locations::standard()
{
    // The native libraries folder and the resource folder stay absent, so their defaults apply.
    Locations locations;
    locations.librariesFolder = BasicUserDirectories::dataHomeDirectory() / "Orvanta" / "Libraries";
    locations.systemPackage = BasicNativeLibraryRunLoader::systemResourcePackage();
    return locations;
}

LibraryCatalogStore::LibraryCatalogStore(Locations locations, QObject* parent)
    : QObject(parent), locations_(std::move(locations))
{
    std::error_code missing;
    // A missing system package is skipped silently. An existence check that fails sets `missing`
    // and is treated as absent instead of throwing.
    if (locations_.systemPackage && fs::exists(*locations_.systemPackage, missing)) {
        try {
            nativeStore(locations_.nativeLibrariesFolder)
                .installBundledHostLinkedPackageIfNeeded(*locations_.systemPackage);
        } catch (const std::exception& error) {
            // The warning is kept for the object's life and appended to every later `refresh`
            // message.
            firstPartyInstallWarning_ =
                QStringLiteral("First-party System OS SDK provider could not be installed: ") + describe(error);
        }
    }
    for (const BasicLibraryManifest& manifest :
         BasicXMLDocumentationImporter::importBundledDocumentation(locations_.resourceFolder)) {
        bundledEntries_.insert(bundledEntries_.end(), manifest.entries.begin(), manifest.entries.end());
        bundledLibraryNames_.push_back(manifest.name);
    }
    // Bundled entries are merged before `refresh` has run once, so `entries_` holds them even if
    // the folder cannot be listed.
    mergeEntries();
    refresh();
}

void LibraryCatalogStore::mergeEntries()
{
    std::vector<BasicLibraryEntry> combined = packageEntries_;
    combined.insert(combined.end(), bundledEntries_.begin(), bundledEntries_.end());
    combined.insert(combined.end(), userEntries_.begin(), userEntries_.end());
    // The order matters: a later entry replaces an earlier one of the same name, so user
    // dictionaries override the bundled documentation, which overrides packages.
    entries_ = BasicIntelliSense::mergedEntries(combined);
}

void LibraryCatalogStore::setMessage(const QString& text)
{
    message_ = text;
    // `setMessage` is the only place `changed` is emitted, so every operation has to end here for
    // observers to update.
    emit changed();
}

void LibraryCatalogStore::refresh()
{
    const fs::path& folder = locations_.librariesFolder;
    std::vector<fs::path> files;
    try {
        fs::create_directories(folder);
        files = listing(folder);
    } catch (const std::exception& error) {
        // On a listing failure, the previous user and package entries are left as they were.
        setMessage(QStringLiteral("Library catalog: ") + describe(error));
        return;
    }
    std::erase_if(files, [](const fs::path& file) { return !isDictionaryFile(file); });
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        // Sorting by NFC file name gives a fixed load order whatever the directory order or the
        // name's Unicode normalization.
        return BasicUnicode::nfc(a.filename().string()) < BasicUnicode::nfc(b.filename().string());
    });

    std::vector<BasicLibraryEntry> loadedEntries;
    std::vector<std::string> loadedNames;
    QStringList failures;
    for (const fs::path& file : files) {
        try {
            const BasicLibraryManifest manifest = BasicIntelliSense::loadManifest(file);
            loadedEntries.insert(loadedEntries.end(), manifest.entries.begin(), manifest.entries.end());
            loadedNames.push_back(manifest.name);
        } catch (const std::exception& error) {
            // A dictionary that fails to load is skipped and named in the message. The other files
            // still load.
            failures << QString::fromStdString(file.filename().string()) + QStringLiteral(": ") + describe(error);
        }
    }
    userEntries_ = BasicIntelliSense::deduplicatedEntries(loadedEntries);
    importedLibraryNames_ = BasicIntelliSense::deduplicatedLibraryNames(loadedNames);

    const BasicSourceLibraryEntries sources =
        BasicSourceLibraryLoader::intelliSenseEntries(folder.parent_path() / "SourceLibraries");
    const auto natives = nativeStore(locations_.nativeLibrariesFolder).loadEnabledIntelliSenseEntries();
    std::vector<BasicLibraryEntry> packages = sources.entries;
    packages.insert(packages.end(), natives.entries.begin(), natives.entries.end());
    packageEntries_ = BasicIntelliSense::deduplicatedEntries(packages);
    mergeEntries();

    for (const std::string& line : sources.failures) failures << QString::fromStdString(line);
    for (const std::string& line : natives.failures) failures << QString::fromStdString(line);
    if (firstPartyInstallWarning_) failures << *firstPartyInstallWarning_;
    // With no failures the message becomes empty, but `changed` still fires.
    setMessage(failures.isEmpty()
                   ? QString()
                   : QStringLiteral("Some library entries were skipped: ") + failures.join(QStringLiteral(" · ")));
}

LibraryCatalogStore::Destination LibraryCatalogStore::destinationFor(const std::string& name) const
{
    std::vector<fs::path> items;
    try {
        items = listing(locations_.librariesFolder);
    } catch (const std::exception&) {
        // Nothing is listed, so the name falls through to the numbered-file search below.
        items.clear(); // an unlistable folder counts as empty
    }
    std::vector<fs::path> matches;
    std::vector<fs::path> others; // dictionaries of other names, or files that do not load
    for (const fs::path& item : items) {
        if (!isDictionaryFile(item)) continue;
        try {
            // Names match regardless of case, so `Shapes` and `shapes` share one file. A file that
            // fails to load counts as another library.
            if (BasicUnicode::caseInsensitiveCompare(BasicIntelliSense::loadManifest(item).name, name) == 0) {
                matches.push_back(item);
                continue;
            }
        } catch (const std::exception&) {
        }
        others.push_back(item);
    }
    // The first match in directory order is overwritten. The rest are returned to be removed,
    // leaving one file per name.
    if (!matches.empty()) return {matches.front(), {matches.begin() + 1, matches.end()}};
    // A file of the base name that holds another library keeps it: the new one takes a numbered name.
    const std::string base = baseFileName(name);
    fs::path file = locations_.librariesFolder / (base + dictionarySuffix);
    std::error_code error;
    // If `Foo.sblibrary.json` exists, the loop tries `Foo-2`, then `Foo-3`. An error from `exists`
    // counts as absent and ends the loop.
    for (int number = 2; fs::exists(file, error); ++number)
        file = locations_.librariesFolder / (base + "-" + std::to_string(number) + dictionarySuffix);
    return {file, {}};
}

void LibraryCatalogStore::installOrReplace(const BasicLibraryManifest& manifest)
{
    const QString name = QString::fromStdString(manifest.name);
    Destination destination;
    try {
        BasicFileOperations::createFolder(locations_.librariesFolder);
        destination = destinationFor(manifest.name);
        manifest.write(destination.file);
    } catch (const std::exception& error) {
        setMessage(QStringLiteral("Could not install ") + name + QStringLiteral(": ") + describe(error));
        return;
    }
    // Older copies are removed only after the new file was written. A failed removal is ignored,
    // and the file is simply loaded again on refresh.
    for (const fs::path& other : destination.otherMatches) {
        std::error_code ignored;
        fs::remove(other, ignored);
    }
    refresh();
    // The saved message replaces the one `refresh` set, including any skipped-entry list.
    setMessage(QStringLiteral("Saved %1 · %2 entries").arg(name).arg(manifest.entries.size()));
}

void LibraryCatalogStore::importLibrary(const fs::path& file)
{
    BasicLibraryManifest manifest;
    try {
        manifest = BasicIntelliSense::loadManifest(file);
    } catch (const std::exception& error) {
        setMessage(QStringLiteral("Import failed: ") + describe(error));
        return;
    }
    installOrReplace(manifest);
    // A failed install keeps its own message rather than claiming an import.
    if (message_.startsWith(QStringLiteral("Could not install "))) return;
    refresh();
    setMessage(QStringLiteral("Imported %1 · %2 entries")
                   .arg(QString::fromStdString(manifest.name))
                   .arg(manifest.entries.size()));
}

void LibraryCatalogStore::importXMLDocumentation(const fs::path& file)
{
    BasicLibraryManifest manifest;
    try {
        manifest = BasicXMLDocumentationImporter::importFile(file, std::nullopt);
    } catch (const std::exception& error) {
        setMessage(QStringLiteral("XML import failed: ") + describe(error));
        return;
    }
    installOrReplace(manifest);
    if (message_.startsWith(QStringLiteral("Could not install "))) return;
    refresh();
    // The success message replaces the `Saved` one from `installOrReplace`.
    setMessage(QStringLiteral("Imported .NET documentation for %1 · %2 members. DLL code was not loaded.")
                   .arg(QString::fromStdString(manifest.name))
                   .arg(manifest.entries.size()));
}
