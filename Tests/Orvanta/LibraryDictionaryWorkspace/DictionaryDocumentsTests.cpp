// The reference dictionary workspace's documents: creating, opening, saving and closing tabs.
#include "LibraryDictionaryWorkspace/DictionaryTestSupport.hpp"

#include "LibraryDictionaryWorkspace/LibraryDictionarySaving.hpp"
#include "LibraryDictionaryWorkspace/LibraryDictionaryWorkspaceState.hpp"

#include "EditorServices/BasicIntelliSense.hpp"

using namespace DictionaryTesting;
namespace fs = std::filesystem;

namespace {

// A save-location answer that records whether it was asked and with which proposed name.
struct Chooser {
    // With no path the answer stands for a cancelled save panel. A path stands for the location
    // the user picked.
    explicit Chooser(std::optional<fs::path> chosen = std::nullopt) : answer(std::move(chosen)) { }
    std::optional<fs::path> answer;
    // Counting the calls lets a test tell a first save, which asks, from a later save that reuses
    // the document's file and leaves the count unchanged.
    int asked = 0;
    QString proposedName;
    // The lambda captures this, so the Chooser must outlive every save that uses it. Each call
    // bumps asked, records the proposed file name and returns the stored answer.
    LibraryDictionaryWorkspaceState::SaveLocationChooser function()
    {
        return [this](const QString& proposed) {
            ++asked;
            proposedName = proposed;
            return answer;
        };
    }
};

// Collects the tab titles in document order, so a whole tab list can be compared in one
// expectation.
std::vector<QString> titles(const LibraryDictionaryWorkspaceState& state)
{
    std::vector<QString> result;
    for (const auto& document : state.documents()) result.push_back(document.title());
    return result;
}

} // namespace

// A null save callback means no catalog is told about saves. The single starting document is
// clean, and nothing is selected until selectFirstDocumentIfNone picks the front tab.
TEST(DictionaryDocuments, AFreshWorkspaceHoldsOneSavedNewLibraryTab)
{
    LibraryDictionaryWorkspaceState state(nullptr);
    ASSERT_EQ(state.documents().size(), 1u);
    EXPECT_EQ(state.documents().front().title(), "NewLibrary.sblibrary.json");
    EXPECT_FALSE(state.documents().front().hasUnsavedChanges());
    EXPECT_EQ(state.documents().front().manifest.version, "1.0.0");
    EXPECT_EQ(state.status(), "Create or open a library dictionary.");
    EXPECT_FALSE(state.selectedDocumentID());
    state.selectFirstDocumentIfNone();
    EXPECT_EQ(state.selectedDocumentID(), state.documents().front().id);
}

// A trailing .json in any letter case is replaced, and any other extension is kept with the suffix
// added. For example, "Tools.txt" gives "Tools.txt.sblibrary.json". An all-caps ".SBLIBRARY.JSON"
// only loses its ".JSON", which gives "Tools.SBLIBRARY.sblibrary.json".
TEST(DictionaryDocuments, SaveTargetsEndInTheDictionaryExtension)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/d/Tools", "/d/Tools.sblibrary.json"},
        {"/d/Tools.json", "/d/Tools.sblibrary.json"},
        {"/d/Tools.JSON", "/d/Tools.sblibrary.json"},
        {"/d/Tools.txt", "/d/Tools.txt.sblibrary.json"},
        {"/d/Tools.sblibrary.json", "/d/Tools.sblibrary.json"},
        // Only the exact suffix counts as already there.
        {"/d/Tools.SBLIBRARY.JSON", "/d/Tools.SBLIBRARY.sblibrary.json"},
    };
    // Streaming the chosen path names the failing case in the test output.
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(LibraryDictionarySaving::target(chosen), fs::path(expected)) << chosen;
}

// Only the first broken rule is reported. The name is checked before the member count, and a blank
// name wins even with a valid member. Members are then checked one by one. A trailing blank
// ("Tools ") or a leading digit ("2Run") fails the identifier check, and so does a signature or
// insert text made only of blanks. Duplicates match without letter case and are reported in the
// later entry's spelling, for example "textwindow.show".
TEST(DictionaryDocuments, SaveRefusesDictionariesThatBreakARule)
{
    BasicLibraryEntry blankSignature = member("Tools", "Run");
    blankSignature.signature = " \n";
    BasicLibraryEntry blankInsert = member("Tools", "Run");
    blankInsert.insertText = " ";
    const std::pair<BasicLibraryManifest, std::string> cases[] = {
        {dictionary(" \t", {member("Tools", "Run")}), "A library name is required."},
        {dictionary("Tools", {}), "Add at least one member before saving a library dictionary."},
        {dictionary("Tools", {member("Tools ", "Run")}),
         "Each member needs valid namespace/name identifiers, a signature and insertion text."},
        {dictionary("Tools", {member("Tools", "2Run")}),
         "Each member needs valid namespace/name identifiers, a signature and insertion text."},
        {dictionary("Tools", {blankSignature}),
         "Each member needs valid namespace/name identifiers, a signature and insertion text."},
        {dictionary("Tools", {blankInsert}),
         "Each member needs valid namespace/name identifiers, a signature and insertion text."},
        {dictionary("Tools", {member("TextWindow", "Show"), member("Tools", "Run"), member("textwindow", "show")}),
         "Duplicate member: textwindow.show."},
        // Entry by entry: the duplicate comes before the broken identifier.
        {dictionary("Tools", {member("A", "b"), member("a", "B"), member("Bad name", "x")}), "Duplicate member: a.B."},
    };
    // value_or turns "no refusal" into a readable string, so an unexpected success shows up as a
    // plain mismatch.
    for (const auto& [manifest, message] : cases)
        EXPECT_EQ(LibraryDictionarySaving::refusal(manifest).value_or("(saved)"), QString::fromStdString(message))
            << manifest.name;
    // The smallest dictionary that passes: a name and one member with valid identifiers.
    EXPECT_FALSE(LibraryDictionarySaving::refusal(dictionary("Tools", {member("Tools", "Run")})));
}

TEST(DictionaryDocuments, SavingANewDictionaryAsksWhereWritesAndHandsItToTheCatalog)
{
    Folder folder;
    std::vector<BasicLibraryManifest> handed;
    QString reply = QStringLiteral("Saved Tools · 1 entries");
    // The callback stands in for handing the manifest to the catalog. A non-empty string it
    // returns becomes the status line.
    LibraryDictionaryWorkspaceState state([&](const BasicLibraryManifest& manifest) {
        handed.push_back(manifest);
        return reply;
    });
    state.setName("Tools");
    state.setMemberForm({"Tools", "Run", "method", "Run(task)", "Runs a task."});
    state.addCustomMember();
    // Adding a member is what makes the fresh tab unsaved, so the save below has something to
    // write.
    ASSERT_TRUE(state.activeDocument().hasUnsavedChanges());

    // The chosen "Tools.json" is rewritten by the target rule, so only Tools.sblibrary.json may
    // appear in the folder.
    Chooser chooser{folder / "Tools.json"};
    state.saveDocument(chooser.function());
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_EQ(chooser.proposedName, "Tools.sblibrary.json");
    const fs::path written = folder / "Tools.sblibrary.json";
    EXPECT_FALSE(fs::exists(folder / "Tools.json"));
    // The file must load back to the same manifest and also match encodedFileText byte for byte.
    EXPECT_EQ(BasicIntelliSense::loadManifest(written), state.activeDocument().manifest);
    EXPECT_EQ(readFile(written), state.activeDocument().manifest.encodedFileText());
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed.front(), state.activeDocument().manifest);
    EXPECT_EQ(state.status(), "Saved Tools · 1 entries");
    // After the first save the title follows the file written rather than the library name.
    EXPECT_EQ(state.activeDocument().title(), "Tools.sblibrary.json");
    EXPECT_FALSE(state.activeDocument().hasUnsavedChanges());

    // A later save writes the same file without asking; an empty reply reports the file.
    reply.clear();
    // Changing the version makes the document unsaved again. The save then reuses the remembered
    // file, so the chooser's count stays at 1.
    state.setVersion("1.1.0");
    state.saveDocument(chooser.function());
    EXPECT_EQ(chooser.asked, 1);
    // With the callback returning an empty string, the status falls back to naming the file.
    EXPECT_EQ(state.status(), "Saved Tools.sblibrary.json.");
    EXPECT_EQ(BasicIntelliSense::loadManifest(written).version, "1.1.0");
    // The catalog is handed the manifest on every successful save, not only the first.
    EXPECT_EQ(handed.size(), 2u);
}

TEST(DictionaryDocuments, ARefusedOrFailedSaveWritesNothingAndKeepsTheDocumentUnsaved)
{
    Folder folder;
    int handed = 0;
    LibraryDictionaryWorkspaceState state([&](const BasicLibraryManifest&) {
        ++handed;
        return QString();
    });
    // An empty name: the location is asked for first, then the rule refuses.
    state.setName("");
    Chooser chooser{folder / "Empty"};
    state.saveDocument(chooser.function());
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_EQ(state.status(), "A library name is required.");
    EXPECT_TRUE(fs::is_empty(folder.path()));

    // Cancelling the panel changes nothing.
    state.setName("Tools");
    // An empty summary is allowed; only identifiers, signature and insert text are required.
    state.setMemberForm({"Tools", "Run", "method", "Run()", ""});
    state.addCustomMember();
    const QString before = state.status();
    Chooser cancelled;
    state.saveDocument(cancelled.function());
    EXPECT_EQ(cancelled.asked, 1);
    EXPECT_EQ(state.status(), before);

    // A folder that does not exist: the write fails.
    Chooser missing{folder / "missing" / "Tools"};
    state.saveDocument(missing.function());
    EXPECT_TRUE(state.status().startsWith("Save failed: ")) << state.status().toStdString();
    EXPECT_FALSE(state.activeDocument().fileURL);
    EXPECT_TRUE(state.activeDocument().hasUnsavedChanges());
    EXPECT_EQ(handed, 0);
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(DictionaryDocuments, OpeningReadsADictionaryOnceAndRefusesInvalidFiles)
{
    Folder folder;
    const fs::path tools = folder / "Tools.sblibrary.json";
    // A namespace with a trailing blank passes the reader's trimmed checks.
    dictionary("Tools", {member("Tools ", "Run")}).write(tools);
    LibraryDictionaryWorkspaceState state(nullptr);
    state.openDocument(tools);
    EXPECT_EQ(state.status(), "Opened Tools.sblibrary.json.");
    // An opened file gets a new tab after the existing ones and becomes the active tab.
    EXPECT_EQ(titles(state), (std::vector<QString>{"NewLibrary.sblibrary.json", "Tools.sblibrary.json"}));
    EXPECT_EQ(state.activeIndex(), 1);
    EXPECT_FALSE(state.activeDocument().hasUnsavedChanges());

    // Saving it is refused until the blank is removed.
    Chooser chooser;
    // The document already has a file, so no location is asked for, yet the save rules still apply
    // before writing.
    state.saveDocument(chooser.function());
    EXPECT_EQ(chooser.asked, 0);
    EXPECT_EQ(state.status(), "Each member needs valid namespace/name identifiers, a signature and insertion text.");

    // The same file by another spelling switches to its tab without reading it again.
    state.setName("Edited");
    state.selectDocument(state.documents().front().id);
    // The "." in this path still matches the open tab's file, so the paths are compared after
    // normalising.
    state.openDocument(folder.path() / "." / "Tools.sblibrary.json");
    EXPECT_EQ(state.status(), "Switched to Tools.sblibrary.json.");
    EXPECT_EQ(state.documents().size(), 2u);
    EXPECT_EQ(state.activeIndex(), 1);
    EXPECT_EQ(state.activeDocument().manifest.name, "Edited");

    // The loader's message, which ends in its own period, is wrapped in a fixed prefix and suffix.
    // That wrapping is why two periods meet in the expected text.
    const std::pair<std::string, std::string> invalid[] = {
        {R"({"formatVersion": 1, "name": "Empty", "version": "1", "entries": []})",
         "Could not open reference dictionary: A library needs a name and at least one entry.. Choose a "
         ".sblibrary.json "
         "file."},
        {R"({"formatVersion": 2, "name": "Old", "version": "1", "entries": []})",
         "Could not open reference dictionary: Unsupported Didir Odizu library format version 2.. Choose a "
         ".sblibrary.json file."},
    };
    // Each refused file leaves the tab count at 2, so no tab is created for a failed open.
    for (const auto& [text, message] : invalid) {
        state.openDocument(folder.write("Bad.sblibrary.json", text));
        EXPECT_EQ(state.status(), QString::fromStdString(message));
        EXPECT_EQ(state.documents().size(), 2u);
    }
    // Only the prefix and suffix are pinned here, because the loader's text for a missing file is
    // not checked.
    state.openDocument(folder / "Missing.sblibrary.json");
    EXPECT_TRUE(state.status().startsWith("Could not open reference dictionary: ")) << state.status().toStdString();
    EXPECT_TRUE(state.status().endsWith(". Choose a .sblibrary.json file.")) << state.status().toStdString();
}

TEST(DictionaryDocuments, ClosingTabsMovesTheSelectionToTheNextTab)
{
    LibraryDictionaryWorkspaceState state(nullptr);
    state.selectFirstDocumentIfNone();
    // Together with the starting tab, this gives four tabs, whose ids are collected in tab order
    // as ids[0] to ids[3].
    state.newDocument();
    state.newDocument();
    state.newDocument();
    EXPECT_EQ(state.status(), "Created a new dictionary tab.");
    std::vector<QUuid> ids;
    for (const auto& document : state.documents()) ids.push_back(document.id);

    // Closing a tab that is not selected keeps the selection.
    state.selectDocument(ids[2]);
    EXPECT_TRUE(state.requestClose(ids[0]));
    EXPECT_EQ(state.selectedDocumentID(), ids[2]);
    EXPECT_EQ(state.status(), "Closed library tab.");
    // Closing the selected middle tab selects the one that followed it.
    EXPECT_TRUE(state.requestClose(ids[2]));
    EXPECT_EQ(state.selectedDocumentID(), ids[3]);
    // Closing the selected last tab selects the new last one.
    EXPECT_TRUE(state.requestClose(ids[3]));
    EXPECT_EQ(state.selectedDocumentID(), ids[1]);
    // Closing the only tab puts a new one in its place.
    EXPECT_TRUE(state.requestClose(ids[1]));
    ASSERT_EQ(state.documents().size(), 1u);
    EXPECT_NE(state.documents().front().id, ids[1]);
    EXPECT_EQ(state.selectedDocumentID(), state.documents().front().id);
    EXPECT_EQ(state.documents().front().title(), "NewLibrary.sblibrary.json");
    // An unknown id does nothing.
    state.setName("Unsaved");
    const QString status = state.status();
    EXPECT_FALSE(state.requestClose(QUuid::createUuid()));
    state.removeDocument(QUuid::createUuid());
    EXPECT_EQ(state.status(), status);
}

TEST(DictionaryDocuments, UnsavedTabsCloseOnlyWhenDiscarded)
{
    LibraryDictionaryWorkspaceState state(nullptr);
    state.selectFirstDocumentIfNone();
    const QUuid first = state.documents().front().id;
    state.setName("Changed");
    EXPECT_TRUE(state.anyUnsavedChanges());
    // An unsaved tab is not closed. requestClose returns false and remembers the id as pending,
    // waiting for the user's answer.
    EXPECT_FALSE(state.requestClose(first));
    EXPECT_EQ(state.pendingCloseID(), first);
    // Cancelling forgets the pending id and keeps the tab as it was.
    state.cancelPendingClose();
    EXPECT_FALSE(state.pendingCloseID());
    EXPECT_EQ(state.documents().front().id, first);

    EXPECT_FALSE(state.requestClose(first));
    // Discarding closes the pending tab. Because it was the only tab, a fresh one with a new id
    // takes its place, so nothing is left unsaved.
    state.discardPendingClose();
    EXPECT_FALSE(state.pendingCloseID());
    ASSERT_EQ(state.documents().size(), 1u);
    EXPECT_NE(state.documents().front().id, first);
    EXPECT_EQ(state.status(), "Closed library tab.");
    EXPECT_FALSE(state.anyUnsavedChanges());
}
