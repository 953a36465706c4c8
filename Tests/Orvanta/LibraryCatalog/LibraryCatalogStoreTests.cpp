// The library catalog against real dictionary files, source libraries and native library folders.
#include "LibraryCatalog/LibraryCatalogStore.hpp"

#include "Workshop/WorkshopTestSupport.hpp"

#include "EditorServices/BasicXMLDocumentationImporter.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Packages/BasicSwiftLibraryInstalledStore.hpp"

#include <algorithm>

using namespace WorkshopTesting;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary Folder. The catalog's folders live under it: Orvanta/Libraries
// for dictionary files, Orvanta/SourceLibraries for source libraries, and NativeLibraries for
// native ones.
class CatalogTest : public ::testing::Test {
protected:
    // Only the two library folders are set. Tests that need a resource folder or a system package
    // copy these locations and fill those in.
    LibraryCatalogStore::Locations locations() const
    {
        LibraryCatalogStore::Locations locations;
        locations.librariesFolder = libraries();
        locations.nativeLibrariesFolder = folder_.root() / "NativeLibraries";
        return locations;
    }
    fs::path libraries() const { return folder_.root() / "Orvanta" / "Libraries"; }
    fs::path sourceLibraries() const { return folder_.root() / "Orvanta" / "SourceLibraries"; }

    // The folder is created here so dictionaries can be written before any catalog exists to
    // create it.
    void writeDictionary(const std::string& file, const BasicLibraryManifest& manifest) const
    {
        fs::create_directories(libraries());
        manifest.write(libraries() / file);
    }

    std::vector<std::string> dictionaryFiles() const
    {
        std::vector<std::string> names;
        // Directory iteration order is unspecified, so the names are sorted to make the
        // comparisons stable.
        for (const auto& item : fs::directory_iterator(libraries())) names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Returns the first entry whose qualified name matches exactly, including case, or nullptr.
    static const BasicLibraryEntry* find(const std::vector<BasicLibraryEntry>& entries, const std::string& qualified)
    {
        for (const auto& entry : entries)
            if (entry.qualifiedName() == qualified) return &entry;
        return nullptr;
    }

    Folder folder_;
};

} // namespace

TEST_F(CatalogTest, AMissingFolderIsCreatedAndTheBuiltInDocumentationIsMerged)
{
    // The built-in documentation is read from this test folder, so the XML written below is all it
    // contains.
    LibraryCatalogStore::Locations where = locations();
    where.resourceFolder = folder_.root() / "Resources";
    folder_.write("Resources/StandardLibraries.xml",
                  "<?xml version=\"1.0\"?>\n<doc><members>\n"
                  "<member name=\"M:Ns.Lib.Show(System.String)\">"
                  "<summary>Shows it.</summary></member>\n"
                  "<member name=\"M:Ns.Lib.Hide\"><summary>Hides it.</summary></member>\n"
                  "</members></doc>\n");
    // The Libraries folder does not exist yet; constructing the catalog must create it.
    LibraryCatalogStore catalog(where);
    EXPECT_TRUE(fs::is_directory(libraries()));
    EXPECT_TRUE(catalog.userEntries().empty());
    EXPECT_TRUE(catalog.importedLibraryNames().empty());
    EXPECT_TRUE(catalog.packageEntries().empty());
    EXPECT_EQ(catalog.message(), "");
    EXPECT_EQ(catalog.firstPartyInstallWarning(), std::nullopt);
    EXPECT_EQ(catalog.bundledLibraryNames(), std::vector<std::string>{"Built-in Libraries"});
    ASSERT_EQ(catalog.bundledEntries().size(), 2u);
    // The XML member "M:Ns.Lib.Show(System.String)" is expected as "Lib.Show", with its summary
    // carried over.
    EXPECT_EQ(find(catalog.entries(), "Lib.Show")->summary, "Shows it.");
    EXPECT_NE(find(catalog.entries(), "TextWindow.WriteLine"), nullptr); // the standard catalogue

    // A user dictionary's member wins over the built-in documentation's.
    catalog.installOrReplace(dictionary("Mine", {entry("lib", "SHOW", "My own.")}));
    // "lib.SHOW" replaces "Lib.Show" although the spelling differs, so member matching ignores
    // case. "Lib.Hide" has no user counterpart and stays.
    EXPECT_EQ(find(catalog.entries(), "lib.SHOW")->summary, "My own.");
    EXPECT_EQ(find(catalog.entries(), "Lib.Show"), nullptr);
    EXPECT_NE(find(catalog.entries(), "Lib.Hide"), nullptr);
}

TEST_F(CatalogTest, FailuresAreJoinedInOrderAndTheOtherDictionariesStillLoad)
{
    // This sets up one valid dictionary, one manifest with only a format version, a non-dictionary
    // notes.txt, and a source library with an empty manifest. notes.txt appears in no failure
    // message.
    writeDictionary("Good.sblibrary.json", dictionary("Good", {entry("Good", "Run")}));
    fs::create_directories(libraries());
    Folder::writeFile(libraries() / "Broken.sblibrary.json", "{\"formatVersion\": 1}");
    Folder::writeFile(libraries() / "notes.txt", "not a dictionary");
    fs::create_directories(sourceLibraries() / "Bad.sblib");
    Folder::writeFile(sourceLibraries() / "Bad.sblib" / "manifest.json", "{}");
    // A first-party package that is not the expected provider cannot be installed.
    LibraryCatalogStore::Locations where = locations();
    where.systemPackage =
        folder_.write("Resources/NativeLibraries/SystemOSSDK.swlib/manifest.json", "{}").parent_path();

    // An enabled native library without its completion index.
    BasicSwiftLibraryManifest astro;
    astro.name = "Astro";
    astro.version = "1.0.0";
    astro.namespaceName = "Astro";
    astro.product = "Astro";
    astro.providerType = "AstroProvider";
    astro.minimumOrvantaVersion = "0.8.0";
    // The manifest is written without a completion index, so enabling the library yields exactly
    // one native failure.
    folder_.write("NativeLibraries/astro.swlib/manifest.json", astro.encode());
    const BasicSwiftLibraryInstalledStore natives(folder_.root() / "NativeLibraries");
    natives.setEnabled(true, "astro");
    const auto nativeFailures = natives.loadEnabledIntelliSenseEntries().failures;
    ASSERT_EQ(nativeFailures.size(), 1u);

    // The expected failure texts come from the same loaders the catalog uses, so the message test
    // does not hard-code their wording.
    const std::string broken =
        failureOf([&] { BasicIntelliSense::loadManifest(libraries() / "Broken.sblibrary.json"); });
    const auto sourceFailures = BasicSourceLibraryLoader::intelliSenseEntries(sourceLibraries()).failures;
    ASSERT_EQ(sourceFailures.size(), 1u);

    LibraryCatalogStore catalog(where);
    ASSERT_TRUE(catalog.firstPartyInstallWarning().has_value());
    EXPECT_TRUE(
        catalog.firstPartyInstallWarning()->startsWith("First-party System OS SDK provider could not be installed: "));
    // The order is fixed: dictionary failures prefixed with their file name, then source, then
    // native failures, then the first-party warning, all joined with " · ".
    EXPECT_EQ(catalog.message(),
              QString::fromStdString("Some library entries were skipped: Broken.sblibrary.json: " + broken + " · " +
                                     sourceFailures.front() + " · " + nativeFailures.front() + " · ") +
                  *catalog.firstPartyInstallWarning());
    // The broken file contributes no name; only "Good" is imported.
    EXPECT_EQ(catalog.importedLibraryNames(), std::vector<std::string>{"Good"});
    EXPECT_NE(find(catalog.entries(), "Good.Run"), nullptr);

    // The warning is decided once and reported on every refresh.
    fs::remove(libraries() / "Broken.sblibrary.json");
    fs::remove_all(sourceLibraries() / "Bad.sblib");
    natives.setEnabled(false, "astro");
    // With every other failure removed, a refresh reports only the first-party warning that was
    // decided at construction.
    catalog.refresh();
    EXPECT_EQ(catalog.message(), "Some library entries were skipped: " + *catalog.firstPartyInstallWarning());
}

TEST_F(CatalogTest, InstallingKeepsOneFilePerLibraryNameWhateverItsCase)
{
    LibraryCatalogStore catalog(locations());
    catalog.installOrReplace(dictionary("My Library", {entry("Mine", "One")}));
    EXPECT_EQ(catalog.message(), "Saved My Library · 1 entries");
    // The space in the library name becomes a hyphen in the file name.
    EXPECT_EQ(dictionaryFiles(), std::vector<std::string>{"My-Library.sblibrary.json"});

    catalog.installOrReplace(dictionary("My Library", {entry("Mine", "One"), entry("Mine", "Two")}));
    EXPECT_EQ(catalog.message(), "Saved My Library · 2 entries");
    // "my library" matches "My Library" ignoring case, so it overwrites the same file. The file
    // keeps its first name while its content and the listed name take the new spelling.
    catalog.installOrReplace(dictionary("my library", {entry("Mine", "Three")}));
    EXPECT_EQ(catalog.message(), "Saved my library · 1 entries");
    EXPECT_EQ(dictionaryFiles(), std::vector<std::string>{"My-Library.sblibrary.json"});
    EXPECT_EQ(BasicIntelliSense::loadManifest(libraries() / "My-Library.sblibrary.json"),
              dictionary("my library", {entry("Mine", "Three")}));
    EXPECT_EQ(catalog.importedLibraryNames(), std::vector<std::string>{"my library"});
    EXPECT_NE(find(catalog.entries(), "Mine.Three"), nullptr);
    EXPECT_EQ(find(catalog.entries(), "Mine.One"), nullptr);
    // The file is the dictionary's own pretty-printed form.
    EXPECT_EQ(Folder::read(libraries() / "My-Library.sblibrary.json"),
              dictionary("my library", {entry("Mine", "Three")}).encodedFileText());
}

TEST_F(CatalogTest, FileNamesComeFromTheLibraryName)
{
    // Leading and trailing spaces are trimmed, and inner spaces, dots and underscores become
    // hyphens. Non-ASCII letters are kept. A name with nothing usable ("***") falls back to
    // UserLibrary.
    const struct {
        std::string name;
        std::string file;
    } cases[] = {
        {"Tools", "Tools.sblibrary.json"},
        {" Tools 2.1 ", "Tools-2-1.sblibrary.json"},
        {"***", "UserLibrary.sblibrary.json"},
        {"Café_Ünï", "Café-Ünï.sblibrary.json"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets its own folder, so a file from an earlier row cannot make a later one
        // numbered.
        Folder folder;
        LibraryCatalogStore::Locations where;
        where.librariesFolder = folder.root() / "Libraries";
        where.nativeLibrariesFolder = folder.root() / "Native";
        LibraryCatalogStore catalog(where);
        catalog.installOrReplace(dictionary(row.name, {entry("X", "Y")}));
        EXPECT_TRUE(fs::exists(where.librariesFolder / row.file));
    }
}

TEST_F(CatalogTest, ALibraryWhoseFileNameIsTakenByAnotherLibraryGetsANumberedFile)
{
    LibraryCatalogStore catalog(locations());
    catalog.installOrReplace(dictionary("My Library", {entry("Mine", "One")}));
    // "My-Library" is a different library name but would get the same file name, so it is written
    // to "My-Library-2" instead of overwriting.
    catalog.installOrReplace(dictionary("My-Library", {entry("Other", "Two")}));
    EXPECT_EQ(dictionaryFiles(),
              (std::vector<std::string>{"My-Library-2.sblibrary.json", "My-Library.sblibrary.json"}));
    EXPECT_EQ(BasicIntelliSense::loadManifest(libraries() / "My-Library.sblibrary.json").name, "My Library");
    EXPECT_NE(find(catalog.entries(), "Mine.One"), nullptr);
    EXPECT_NE(find(catalog.entries(), "Other.Two"), nullptr);
}

TEST_F(CatalogTest, TwoFilesOfOneLibraryBecomeOne)
{
    // Two files hold the same library in different case. Installing it once must leave a single
    // file, though the test allows either of the two names.
    writeDictionary("First.sblibrary.json", dictionary("Shapes", {entry("Shapes", "Old")}));
    writeDictionary("Second.sblibrary.json", dictionary("SHAPES", {entry("Shapes", "Older")}));
    LibraryCatalogStore catalog(locations());
    catalog.installOrReplace(dictionary("shapes", {entry("Shapes", "New")}));
    const auto files = dictionaryFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files.front() == "First.sblibrary.json" || files.front() == "Second.sblibrary.json");
    EXPECT_EQ(BasicIntelliSense::loadManifest(libraries() / files.front()),
              dictionary("shapes", {entry("Shapes", "New")}));
}

TEST_F(CatalogTest, LaterFilesWinMembersAndEarlierFilesSpellNames)
{
    // "B…" sorts before "a…": upper case comes first in plain order.
    writeDictionary("a.sblibrary.json", dictionary("Shared", {entry("Lib", "Member", "from a")}));
    writeDictionary("B.sblibrary.json", dictionary("SHARED", {entry("Lib", "Member", "from B")}));
    writeDictionary("c.sblibrary.json", dictionary("Overrides", {entry("TextWindow", "WriteLine", "Writes my way.")}));
    LibraryCatalogStore catalog(locations());
    ASSERT_EQ(catalog.userEntries().size(), 2u);
    // The later file, a, supplies the member's summary, while the earlier file, B, supplies the
    // library name "SHARED".
    EXPECT_EQ(find(catalog.userEntries(), "Lib.Member")->summary, "from a");
    // Names follow file order with case-insensitive duplicates merged into one.
    EXPECT_EQ(catalog.importedLibraryNames(), (std::vector<std::string>{"SHARED", "Overrides"}));
    // A user entry replaces the built-in one of the same member.
    const BasicLibraryEntry* writeLine = find(catalog.entries(), "TextWindow.WriteLine");
    ASSERT_NE(writeLine, nullptr);
    EXPECT_EQ(writeLine->summary, "Writes my way.");
}

TEST_F(CatalogTest, InstalledSourceLibrariesJoinThePackageEntries)
{
    Folder packages;
    const fs::path package =
        packages.portablePackage("Tools.sblib", "Tools", "Tools", "Sub Tools_Greet(name)\nEndSub\n");
    BasicSourceLibraryLoader::install(package, sourceLibraries(), true);
    LibraryCatalogStore catalog(locations());
    ASSERT_EQ(catalog.packageEntries().size(), 1u);
    // The entry's signature comes from the source Sub. The catalog lists the same member as
    // "Tools.Greet".
    EXPECT_EQ(catalog.packageEntries().front().signature, "Tools_Greet(name)");
    EXPECT_NE(find(catalog.entries(), "Tools.Greet"), nullptr);
}

TEST_F(CatalogTest, ImportsEndWithTheirOwnTextsAndFailuresWriteNothing)
{
    LibraryCatalogStore catalog(locations());
    const fs::path chosen = folder_.root() / "Chosen.sblibrary.json";
    dictionary("Picked", {entry("Picked", "A"), entry("Picked", "B")}).write(chosen);
    // The chosen file is copied into Libraries under a name derived from the library name
    // "Picked".
    catalog.importLibrary(chosen);
    EXPECT_EQ(catalog.message(), "Imported Picked · 2 entries");
    EXPECT_EQ(dictionaryFiles(), std::vector<std::string>{"Picked.sblibrary.json"});

    const fs::path invalid = folder_.write("Invalid.sblibrary.json", "{\"formatVersion\": 2}");
    // Each failing import leaves no file behind, which the file list at the end confirms.
    catalog.importLibrary(invalid);
    EXPECT_EQ(catalog.message(),
              QString::fromStdString("Import failed: " + failureOf([&] { BasicIntelliSense::loadManifest(invalid); })));

    const fs::path xml = folder_.write("Extras.xml",
                                       "<?xml version=\"1.0\"?>\n<doc><members>\n"
                                       "<member name=\"M:Ns.Lib.Show(System.String)\">"
                                       "<summary>Shows it.</summary></member>\n"
                                       "</members></doc>\n");
    // The XML import writes its own dictionary, "Extras.sblibrary.json", named after the XML
    // file's base name.
    catalog.importXMLDocumentation(xml);
    EXPECT_EQ(catalog.message(), "Imported .NET documentation for Extras · 1 members. DLL code was not loaded.");
    EXPECT_NE(find(catalog.entries(), "Lib.Show"), nullptr);

    const fs::path empty = folder_.write("Empty.xml", "<?xml version=\"1.0\"?>\n<doc><members/></doc>\n");
    // An XML file with no members fails with the importer's own error text.
    catalog.importXMLDocumentation(empty);
    EXPECT_EQ(catalog.message(), QString::fromStdString("XML import failed: " + failureOf([&] {
                                                            BasicXMLDocumentationImporter::importFile(empty,
                                                                                                      std::nullopt);
                                                        })));
    EXPECT_EQ(dictionaryFiles(), (std::vector<std::string>{"Extras.sblibrary.json", "Picked.sblibrary.json"}));
}

TEST_F(CatalogTest, AFolderThatCannotBeMadeIsReportedAndChangesNothing)
{
    LibraryCatalogStore catalog(locations());
    catalog.installOrReplace(dictionary("Kept", {entry("Kept", "A")}));
    // This snapshot shows that a later refresh failure keeps the entries already loaded.
    const auto before = catalog.userEntries();

    // The Libraries folder's parent becomes a file.
    LibraryCatalogStore::Locations blocked = locations();
    // The Libraries folder's parent is a regular file, so creating the folder fails. The expected
    // reason is produced by the same call.
    blocked.librariesFolder = folder_.write("Blocker", "a file") / "Libraries";
    const std::string reason = failureOf([&] { fs::create_directories(blocked.librariesFolder); });
    LibraryCatalogStore broken(blocked);
    EXPECT_EQ(broken.message(), QString::fromStdString("Library catalog: " + reason));
    EXPECT_TRUE(broken.userEntries().empty());
    // Installing into the blocked catalog fails, and the message names the library.
    broken.installOrReplace(dictionary("Lost", {entry("Lost", "A")}));
    EXPECT_TRUE(broken.message().startsWith("Could not install Lost: "));

    fs::remove_all(libraries());
    // The existing catalog's folder is replaced by a file. Its refresh reports the error but keeps
    // the entries it had before.
    Folder::writeFile(libraries(), "now a file");
    catalog.refresh();
    EXPECT_TRUE(catalog.message().startsWith("Library catalog: "));
    EXPECT_EQ(catalog.userEntries(), before);
}
