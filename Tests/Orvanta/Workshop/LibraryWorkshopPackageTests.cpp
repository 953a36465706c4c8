// Opening, creating, editing, validating and installing packages in the workshop, with real
// package folders and the language library's readers and validators.
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/LibraryWorkshopCommands.hpp"
#include "Workshop/WorkshopTestSupport.hpp"

#include "Foundation/BasicFileOperations.hpp"
#include "Interpreter/BasicInterpreter.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Packages/BasicSourceLibraryTemplateCreator.hpp"

#include <QClipboard>
#include <QGuiApplication>

using namespace WorkshopTesting;
namespace fs = std::filesystem;

namespace {

QString alertText(LibraryBuilderWorkspace& workshop)
{
    if (!eventually([&] { return workshop.errorAlert() != nullptr && workshop.errorAlert()->isVisible(); }))
        return "(no alert)";
    const QString text = workshop.errorAlert()->text();
    workshop.errorAlert()->close();
    EXPECT_TRUE(eventually([&] { return workshop.errorAlert() == nullptr; }));
    return text;
}

} // namespace

// Each row pairs a typed library name with the identifier makeIdentifier must derive. Words are
// capitalised and joined, and spaces, punctuation and underscores are dropped. A leading digit
// gets a "Library" prefix, so "2D shapes" becomes "Library2DShapes" and "3" becomes "Library3". A
// name with no letters or digits falls back to "MyLibrary". A leading combining accent gets a "My"
// prefix, and non-ASCII letters such as "ü" are capitalised like ASCII ones.
TEST(LibraryWorkshopPackages, IdentifiersFromLibraryNames)
{
    const struct {
        QString name;
        QString identifier;
    } cases[] = {
        {"My First Library", "MyFirstLibrary"},
        {"text tools, part 2", "TextToolsPart2"},
        {"2D shapes", "Library2DShapes"},
        {"hello world", "HelloWorld"},
        {"ünïcode name", "ÜnïcodeName"},
        {"3", "Library3"},
        {"", "MyLibrary"},
        {"!!!", "MyLibrary"},
        {"__", "MyLibrary"},
        {"\u0301accent", "My\u0301accent"},
    };
    // The input name is streamed with a failed expectation so the failing row can be identified.
    for (const auto& row : cases)
        EXPECT_EQ(LibraryBuilderWorkspace::makeIdentifier(row.name), row.identifier) << row.name.toStdString();
}

// Rows fix the rule: "Sub" in any letter case, after any leading whitespace, followed by a space.
// Row one counts "Sub A" and "  sub b" (2) but not "EndSub" or "SubC". Row two counts "Sub A" and
// "\tSUB B" but not "Sub(x)" or "Sub\tC", because a tab after the keyword does not qualify. Row
// three counts all 3: an em space may lead a line, U+2028 and U+2029 break lines, and "sub  C"
// still starts with one space.
TEST(LibraryWorkshopPackages, DeclaredSubroutinesCountSubAndOneSpaceOnly)
{
    // One workspace is reused; setSourceText replaces the text for each row, so each count covers
    // only that row's source.
    LibraryBuilderWorkspace workshop;
    const struct {
        QString source;
        int count;
    } cases[] = {
        {"Sub A\n  sub b\nEndSub\nSubC", 2},
        {"Sub A\r\n\tSUB B\r\nSub(x)\r\nSub\tC\r\n", 2},
        {"\u2003Sub A\u2028Sub B\u2029 sub  C", 3},
        {"", 0},
    };
    for (const auto& row : cases) {
        workshop.setSourceText(row.source);
        EXPECT_EQ(workshop.declaredSubroutineCount(), row.count) << row.source.toStdString();
    }
}

// The manifest is addressed as "MANIFEST.JSON" inside an upper-case "SBLIB" folder, and the
// package must still resolve to that folder.
TEST(LibraryWorkshopPackages, APortablePackageOpensFromItsManifestInAnyLetterCase)
{
    Folder folder;
    // The entry is written as "./Sources/Main.sb", and the checks below expect it resolved to the
    // plain Sources/Main.sb path.
    folder.write("Shapes.SBLIB/manifest.json",
                 "{\"formatVersion\": 1, \"name\": \"Shapes\", \"version\": \"2.0.0\", "
                 "\"namespace\": \"Shapes\", \"entry\": \"./Sources/Main.sb\", "
                 "\"enabled\": true}");
    folder.write("Shapes.SBLIB/Sources/Main.sb", "Sub Shapes_Box\nEndSub\n");
    LibraryBuilderWorkspace workshop;
    // The build page is preselected so the check below shows that opening a package resets the
    // page to the overview.
    workshop.update([](LibraryWorkshopState& state) { state.selectedPage = LibraryWorkshopPage::build; });
    workshop.loadPackage(folder.root() / "Shapes.SBLIB" / "MANIFEST.JSON");
    const LibraryWorkshopState& state = workshop.state();
    EXPECT_EQ(state.packageURL, folder.root() / "Shapes.SBLIB");
    ASSERT_TRUE(state.sourceLibraryManifest.has_value());
    // A portable package fills sourceLibraryManifest and leaves packageManifest, the native
    // manifest slot, empty.
    EXPECT_FALSE(state.packageManifest.has_value());
    EXPECT_EQ(state.sourceFiles, std::vector<fs::path>{folder.root() / "Shapes.SBLIB" / "Sources" / "Main.sb"});
    EXPECT_EQ(state.sourceURL, folder.root() / "Shapes.SBLIB" / "Sources" / "Main.sb");
    EXPECT_EQ(state.sourceText, "Sub Shapes_Box\nEndSub\n");
    EXPECT_EQ(state.selectedPage, LibraryWorkshopPage::overview);
    // Without Examples/Usage.sb, exampleURL stays empty and the example text is a one-line
    // placeholder comment.
    EXPECT_EQ(state.exampleURL, std::nullopt);
    EXPECT_EQ(state.exampleText, "' No Usage.sb example has been added yet.");
    EXPECT_EQ(state.status, "Opened portable BASIC library Shapes.");
    EXPECT_EQ(workshop.currentLibraryName(), "Shapes");
    EXPECT_EQ(workshop.currentScreen(), workshop.projectSlot());

    // The copy goes through the shared command center, not a direct call, and the placeholder text
    // is what reaches the clipboard.
    LibraryWorkshopCommandCenter::defaultCenter().post(LibraryWorkshopCommands::orvLibraryBuilderCopyExample);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "' No Usage.sb example has been added yet.");
    EXPECT_EQ(state.status, "Copied BASIC example to the clipboard.");

    // Opening fills the dictionary draft from the first symbol; closing leaves the draft alone.
    EXPECT_EQ(state.dictionaryDraft, "Portable BASIC source routine.");
    // The draft is changed by hand so that, after closing, its value shows whether closing touched
    // it.
    workshop.update([](LibraryWorkshopState& changed) { changed.dictionaryDraft = "kept"; });
    workshop.closePackage();
    EXPECT_EQ(workshop.currentLibraryName(), "Your library");
    EXPECT_EQ(state.dictionaryDraft, "kept");
    // After closing, libraryName is back to the starter name and manifestEditorRevision reads 1.
    EXPECT_EQ(state.libraryName, "My First Library");
    EXPECT_EQ(state.manifestEditorRevision, 1);
}

// A package is opened first. Then two failing choices and one cancelled choice must each leave
// packageURL on that package, and only a readable choice replaces it.
TEST(LibraryWorkshopPackages, AFailedOpenLeavesTheOpenPackageAlone)
{
    Folder folder;
    const std::string example = "Tools.Run()\n";
    const fs::path open =
        folder.portablePackage("Tools.sblib", "Tools", "Tools", "Sub Tools_Run\nEndSub\n", true, &example);
    LibraryBuilderWorkspace workshop;
    workshop.loadPackage(open);
    // The example argument writes Examples/Usage.sb, so here exampleURL is set and the text is the
    // file's contents, unlike the missing case in the previous test.
    EXPECT_EQ(workshop.state().exampleURL, open / "Examples" / "Usage.sb");
    EXPECT_EQ(workshop.state().exampleText, "Tools.Run()\n");

    // A folder without the .sblib extension is read as a native package and fails there.
    const fs::path notNative = folder.write("Plain/manifest.json", "{}").parent_path();
    // A numeric "name" makes the portable reader fail on a folder that does carry the .sblib
    // extension.
    const fs::path broken = folder.write("Broken.sblib/manifest.json", "{\"name\": 3}").parent_path();
    for (const fs::path& choice : {notNative, broken}) {
        SCOPED_TRACE(choice.string());
        // The expected alert is built from the message the loader throws for the same folder, so
        // the test follows the reader's own wording.
        const std::string reason = failureOf([&] { LibraryWorkshopPackageLoading::read(choice); });
        // choosePackageToOpen replaces the folder picker; returning a path makes openNativeLibrary
        // try to open it.
        workshop.choosePackageToOpen = [&] { return std::optional<fs::path>(choice); };
        workshop.openNativeLibrary();
        EXPECT_EQ(alertText(workshop), QString::fromStdString("Couldn't open that library. " + reason));
        EXPECT_EQ(workshop.state().packageURL, open);
    }
    // An empty optional models a cancelled picker: no alert is raised and the open package stays.
    workshop.choosePackageToOpen = [] { return std::optional<fs::path>(); };
    workshop.openNativeLibrary(); // cancelled: nothing at all
    EXPECT_EQ(workshop.state().packageURL, open);

    const fs::path other = folder.portablePackage("Other.sblib", "Other", "Other", "x = 1\n");
    workshop.choosePackageToOpen = [&] { return std::optional<fs::path>(other); };
    workshop.openNativeLibrary();
    // The successful open is awaited with eventually, so it may finish after openNativeLibrary
    // returns.
    ASSERT_TRUE(eventually([&] { return workshop.state().packageURL == other; }));
    EXPECT_EQ(workshop.state().status, "Opened Other.");
}

TEST(LibraryWorkshopPackages, SwitchingFilesSavesFirstAndStaysPutWhenThatFails)
{
    Folder folder;
    const fs::path package = folder.portablePackage("Tools.sblib", "Tools", "Tools", "Sub Tools_Run\nEndSub\n");
    const fs::path helper = folder.write("Tools.sblib/Sources/Helper.sb", "' helper\n");
    // Library.sb is the entry file that loadPackage shows first for a package built by
    // portablePackage.
    const fs::path library = package / "Sources" / "Library.sb";
    LibraryBuilderWorkspace workshop;
    workshop.loadPackage(package);

    // Selecting the file already shown returns early, so even the status line keeps its opening
    // text.
    workshop.selectSourceFile(library); // already shown: nothing happens
    EXPECT_EQ(workshop.state().status, "Opened portable BASIC library Tools.");

    workshop.setSourceText("' edited\n");
    // Switching writes the edited text to the current file before reading the new one.
    workshop.selectSourceFile(helper);
    EXPECT_EQ(Folder::read(library), "' edited\n");
    EXPECT_EQ(workshop.state().sourceURL, helper);
    EXPECT_EQ(workshop.state().sourceText, "' helper\n");
    EXPECT_EQ(workshop.state().status, "Opened Helper.sb.");

    // The save fails because a folder stands where the file was.
    workshop.setSourceText("' unsaved\n");
    // Helper.sb is replaced by a non-empty directory, so writing the file fails. The switch is
    // then abandoned: URL, text and the dirty flag all stay as they were.
    fs::remove(helper);
    fs::create_directories(helper / "blocker");
    workshop.selectSourceFile(library);
    EXPECT_TRUE(alertText(workshop).startsWith("Couldn't save your code. "));
    EXPECT_EQ(workshop.state().sourceURL, helper);
    EXPECT_EQ(workshop.state().sourceText, "' unsaved\n");
    EXPECT_TRUE(workshop.state().sourceIsDirty);

    fs::remove_all(helper);
    // Clearing the dirty flag by hand skips the save, so the next switch can fail only while
    // reading.
    workshop.update([](LibraryWorkshopState& state) { state.sourceIsDirty = false; });
    // A lone 0xE9 byte is not valid UTF-8. readUTF8 throws on it, the alert carries that same
    // reason, and the shown file stays Helper.sb.
    folder.write("Tools.sblib/Sources/Latin1.sb", "caf\xe9\n");
    workshop.selectSourceFile(package / "Sources" / "Latin1.sb");
    EXPECT_EQ(alertText(workshop),
              QString::fromStdString("Couldn't read that source file. " + failureOf([&] {
                                         LibraryWorkshopPackageLoading::readUTF8(package / "Sources" / "Latin1.sb");
                                     })));
    EXPECT_EQ(workshop.state().sourceURL, helper);
}

TEST(LibraryWorkshopPackages, CreatingAPortableLibraryOpensIt)
{
    Folder folder;
    LibraryBuilderWorkspace workshop;
    // Without a projectRoot, createLibrary has nowhere to put the package and reports this with an
    // alert.
    workshop.update([](LibraryWorkshopState& state) {
        state.projectRoot.reset();
        state.showingCreate = true;
    });
    workshop.createLibrary();
    EXPECT_EQ(alertText(workshop),
              "ORV couldn't find its source project folder. Open More options and choose the "
              "folder containing Package.swift.");

    // The package is created as Extensions/TextToolsPart2.sblib under projectRoot, named by
    // makeIdentifier("text tools, part 2") plus ".sblib". The manifest keeps the name as typed,
    // and the create sheet closes.
    workshop.update([&](LibraryWorkshopState& state) {
        state.projectRoot = folder.root();
        state.packageKind = LibraryWorkshopPackageKind::portableBASIC;
        state.libraryName = "text tools, part 2";
    });
    workshop.createLibrary();
    const fs::path created = folder.root() / "Extensions" / "TextToolsPart2.sblib";
    EXPECT_EQ(workshop.state().packageURL, created);
    EXPECT_FALSE(workshop.state().showingCreate);
    EXPECT_EQ(workshop.state().sourceLibraryManifest->name, "text tools, part 2");
    EXPECT_EQ(workshop.state().status,
              "Created portable TextToolsPart2.sblib. Edit its BASIC source, then validate and install it.");
    EXPECT_EQ(workshop.state().exampleURL, created / "Examples" / "Usage.sb");

    // The same package again fails with the template's own message.
    workshop.closePackage();
    // Running the template creator directly on the now-existing folder reproduces its failure. The
    // workshop must show that message unchanged and leave no package open.
    const std::string reason = failureOf(
        [&] { BasicSourceLibraryTemplateCreator::create("text tools, part 2", "TextToolsPart2", folder.root()); });
    workshop.createLibrary();
    EXPECT_EQ(alertText(workshop), QString::fromStdString(reason));
    EXPECT_FALSE(workshop.state().packageURL.has_value());
}

TEST(LibraryWorkshopPackages, InstallingAPortableLibraryValidatesItFirst)
{
    Folder folder;
    LibraryBuilderWorkspace workshop;
    // Installs go into a folder under the test's temporary root rather than a shared location.
    workshop.sourceLibraryFolder = folder.root() / "SourceLibraries";
    QStringList events;
    // Each catalog refresh records the status at that moment. The expected entry therefore shows
    // the refresh running while the opening status is still shown, before the install status
    // replaces it.
    workshop.inputs().onCatalogChanged = [&] { events << "catalog refreshed while: " + workshop.state().status; };

    const struct {
        bool enabled;
        QString status;
    } cases[] = {
        {true,
         "Installed and enabled Tools. Its top-level routines are now in IntelliSense and ready for the next "
         "BASIC run."},
        {false, "Installed Tools in a disabled state. Enable it later from the source-library manager."},
    };
    // Each row installs a separate package named Tools, from On/ or Off/, into the same
    // sourceLibraryFolder. The installed manifest's enabled flag must match the source's, and the
    // status wording depends on it.
    for (const auto& row : cases) {
        events.clear();
        workshop.loadPackage(folder.portablePackage(row.enabled ? "On/Tools.sblib" : "Off/Tools.sblib", "Tools",
                                                    "Tools", "Sub Tools_Run\nEndSub\n", row.enabled));
        LibraryWorkshopCommandCenter::defaultCenter().post(LibraryWorkshopCommands::orvLibraryBuilderInstall);
        EXPECT_EQ(workshop.state().status, row.status);
        EXPECT_EQ(events, QStringList{"catalog refreshed while: Opened portable BASIC library Tools."});
        EXPECT_EQ(BasicSourceLibraryLoader::source(workshop.sourceLibraryFolder / "Tools.sblib").manifest.enabled,
                  row.enabled);
    }

    // Unsaved code is saved first, and code that does not parse is refused.
    workshop.setSourceText("Sub Tools_Run\n  If x Then\nEndSub\n");
    const auto diagnostics = BasicInterpreter::validate("Sub Tools_Run\n  If x Then\nEndSub\n", "Main.sb");
    ASSERT_EQ(diagnostics.size(), 1u);
    events.clear();
    // Install saves the unsaved edit first, so the dirty flag clears even though validation then
    // refuses the package and no catalog refresh happens.
    workshop.installSourceLibrary();
    EXPECT_FALSE(workshop.state().sourceIsDirty);
    EXPECT_EQ(alertText(workshop),
              QString::fromStdString("The BASIC library has syntax errors:\n" + diagnostics.front().description()));
    EXPECT_TRUE(events.isEmpty());

    // buildLibrary runs the same validation on the same source and reports the same text.
    workshop.buildLibrary();
    EXPECT_EQ(alertText(workshop),
              QString::fromStdString("The BASIC library has syntax errors:\n" + diagnostics.front().description()));

    workshop.setSourceText("Sub Tools_Run\nEndSub\n");
    workshop.buildLibrary();
    // For a portable package, build only validates and saves; the status says no native step runs.
    EXPECT_EQ(workshop.state().status, "Validated and saved Tools. No native compilation is required.");

    // An unreadable package.
    fs::remove(*workshop.state().packageURL / "manifest.json");
    const std::string reason = failureOf([&] { BasicSourceLibraryLoader::source(*workshop.state().packageURL); });
    workshop.installSourceLibrary();
    EXPECT_EQ(alertText(workshop), QString::fromStdString("ORV couldn't install this .sblib package. " + reason));
    workshop.buildLibrary();
    EXPECT_EQ(alertText(workshop), QString::fromStdString("ORV couldn't validate this .sblib package. " + reason));
}

TEST(LibraryWorkshopPackages, ManifestSavesOfAPortablePackageFollowTheNewEntry)
{
    Folder folder;
    const fs::path package = folder.portablePackage("Tools.sblib", "Tools", "Tools", "Sub Tools_Run\nEndSub\n");
    LibraryBuilderWorkspace workshop;
    int refreshes = 0;
    workshop.inputs().onCatalogChanged = [&] { ++refreshes; };
    workshop.loadPackage(package);
    // This unsaved edit is not carried over: once the manifest points elsewhere, the new entry's
    // text is shown and the dirty flag is clear.
    workshop.setSourceText("' unsaved edit\n");

    folder.write("Tools.sblib/Code/Main.sb", "Sub Tools_Walk\nEndSub\n");
    BasicSourceLibraryManifest manifest = BasicSourceLibraryLoader::source(package).manifest;
    manifest.entry = "Code/Main.sb";
    manifest.version = "2.0.0";
    folder.write("Tools.sblib/manifest.json", manifest.encode());
    // Reporting the saved manifest makes the workspace reload the package from disk. The source
    // list, text and version follow the new entry, and the catalog refreshes exactly once.
    workshop.handlePackageManifestSaved(std::nullopt, manifest);
    EXPECT_EQ(workshop.state().sourceFiles, std::vector<fs::path>{package / "Code" / "Main.sb"});
    EXPECT_EQ(workshop.state().sourceText, "Sub Tools_Walk\nEndSub\n");
    EXPECT_FALSE(workshop.state().sourceIsDirty);
    EXPECT_EQ(workshop.state().sourceLibraryManifest->version, "2.0.0");
    EXPECT_EQ(workshop.state().manifestEditorRevision, 1);
    EXPECT_EQ(workshop.state().status, "Package manifest saved and validated.");
    EXPECT_EQ(refreshes, 1);

    // With the new entry deleted the reload fails. The alert carries the loader's reason, while
    // the revision and the refresh count stay unchanged.
    fs::remove(package / "Code" / "Main.sb");
    const std::string reason = failureOf([&] { BasicSourceLibraryLoader::source(package); });
    workshop.handlePackageManifestSaved(std::nullopt, manifest);
    EXPECT_EQ(alertText(workshop),
              QString::fromStdString("Manifest saved, but ORV could not refresh the package: " + reason));
    EXPECT_EQ(workshop.state().manifestEditorRevision, 1);
    EXPECT_EQ(refreshes, 1);
}
