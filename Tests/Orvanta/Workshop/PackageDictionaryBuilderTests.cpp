// The package dictionary builder: the symbols of the open package with their descriptions, the
// Dictionary page, and the dictionary file it writes into the package.
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/PackageDictionaryBuilder.hpp"
#include "Workshop/PackageDictionaryBuilderPage.hpp"

#include "ModuleTestFolder.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so line endings compare exactly; a missing file yields an
// empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Greet_Hello and Greet_Bye carry the Greet_ prefix and become symbols; Helper has no prefix, so
// only two symbols are found.
const std::string greetingSource = "Sub Greet_Hello\nEndSub\n\nSub Greet_Bye(name)\nEndSub\n\nSub Helper\nEndSub\n";

// The saved dictionary of the Greeting package: Hello described, Bye with an empty description,
// and a symbol the source no longer has.
const std::string savedDictionary = R"json({"formatVersion": 1, "name": "Greeting", "version": "1.0.0", "entries": [
    {"library": "Greet", "name": "Hello", "signature": "Greet_Hello()", "summary": "Says hello."},
    {"library": "Greet", "name": "Bye", "signature": "Greet_Bye(name)", "summary": ""},
    {"library": "Greet", "name": "Gone", "signature": "Greet_Gone()", "summary": "Removed."}]})json";

// Each instance owns its own temporary folder and workspace; catalogChanges counts
// onCatalogChanged calls.
struct DictionaryWorkshop {
    ModuleTestFolder folder;
    LibraryBuilderWorkspace workspace;
    int catalogChanges = 0;

    DictionaryWorkshop()
    {
        workspace.inputs().onCatalogChanged = [this] { ++catalogChanges; };
        // Gives the workspace's dependency watchdog a 20000 millisecond limit for these tests.
        workspace.dependencyWatchdogMilliseconds = 20000;
    }

    // Creates Greeting.sblib with namespace Greet and loads it. The dictionary file is written
    // only when the text is non-empty, so passing an empty string opens a package without one.
    fs::path openGreeting(const std::string& dictionary = savedDictionary)
    {
        const fs::path package = folder.package("Greeting.sblib", "Greeting", "Greet", greetingSource);
        if (!dictionary.empty()) folder.write("Greeting.sblib/Dictionary.sblibrary.json", dictionary);
        workspace.loadPackage(package);
        return package;
    }

    std::vector<std::string> summaries() const
    {
        std::vector<std::string> result;
        // Joins each symbol as "id=summary", for example Greet.Hello=Says hello., so one vector
        // comparison checks order, ids and summaries.
        for (const auto& symbol : PackageDictionaryBuilder::dictionarySymbols(workspace.state()))
            result.push_back(symbol.id() + "=" + symbol.summary);
        return result;
    }
};

QStringList listedIDs(const QListWidget& list)
{
    QStringList ids;
    // Each list item keeps its symbol id in Qt::UserRole, read here in row order.
    for (int row = 0; row < list.count(); ++row) ids.append(list.item(row)->data(Qt::UserRole).toString());
    return ids;
}

} // namespace

TEST(PackageDictionaryBuilder, OpeningAPackageLaysItsSavedDescriptionsOverItsSymbols)
{
    DictionaryWorkshop workshop;
    const fs::path package = workshop.openGreeting();
    const LibraryWorkshopState& state = workshop.workspace.state();
    EXPECT_EQ(PackageDictionaryBuilder::dictionaryManifestURL(state), package / "Dictionary.sblibrary.json");
    // Symbols are ordered by id, so Bye precedes Hello. Bye keeps its saved empty summary, while
    // all three saved descriptions, including Gone, stay in the map.
    EXPECT_EQ(workshop.summaries(), (std::vector<std::string>{"Greet.Bye=", "Greet.Hello=Says hello."}));
    EXPECT_EQ(state.dictionaryDescriptions.size(), 3u);
    // The first symbol is selected, and the draft is its empty saved description.
    EXPECT_EQ(state.selectedDictionarySymbolID, QString("Greet.Bye"));
    EXPECT_EQ(state.dictionaryDraft, "");

    // A refresh recounts only the two prefixed Subs.
    PackageDictionaryBuilder::refreshDictionarySymbols(workshop.workspace);
    EXPECT_EQ(state.status, "Discovered 2 public symbol(s).");

    // A dictionary that does not decode gives no descriptions and no message.
    for (const std::string& broken :
         {std::string("{\"formatVersion\": 1, \"name\": \"x\"}"), std::string("[not json")}) {
        DictionaryWorkshop other;
        other.openGreeting(broken);
        EXPECT_TRUE(other.workspace.state().dictionaryDescriptions.empty()) << broken;
        EXPECT_EQ(other.summaries(),
                  (std::vector<std::string>{"Greet.Bye=Portable BASIC source routine.",
                                            "Greet.Hello=Portable BASIC source routine."}));
        EXPECT_FALSE(other.workspace.state().showingError);
    }
}

TEST(PackageDictionaryBuilder, ThePageEditsTheDraftOfTheSelectedSymbol)
{
    DictionaryWorkshop workshop;
    workshop.openGreeting();
    // The page works on the workspace's state, so list and draft changes show up in state
    // directly.
    PackageDictionaryBuilderPage page(workshop.workspace);
    page.resize(900, 600);
    page.show();
    const LibraryWorkshopState& state = workshop.workspace.state();
    auto* list = page.findChild<QListWidget*>("dictionarySymbols");
    auto* draft = page.findChild<QPlainTextEdit*>("dictionaryDraft");
    ASSERT_TRUE(list && draft);
    EXPECT_EQ(listedIDs(*list), (QStringList{"Greet.Bye", "Greet.Hello"}));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(page.findChild<QLabel*>("title")->text(), "Greet.Bye");
    // The title shows the symbol id and the subtitle its signature.
    EXPECT_EQ(page.findChild<QLabel*>("subtitle")->text(), "Greet_Bye(name)");

    // An edit that is not applied is lost when another symbol is selected.
    QTest::keyClicks(draft, "Waves.");
    // Each keystroke updates the draft in state immediately.
    EXPECT_EQ(state.dictionaryDraft, "Waves.");
    list->setCurrentRow(1);
    EXPECT_EQ(state.selectedDictionarySymbolID, QString("Greet.Hello"));
    // Selecting another symbol reloads the draft from that symbol's description, so "Waves." is
    // discarded; going back shows Bye's stored empty text.
    EXPECT_EQ(draft->toPlainText(), "Says hello.");
    EXPECT_EQ(page.findChild<QLabel*>("title")->text(), "Greet.Hello");
    list->setCurrentRow(0);
    EXPECT_EQ(draft->toPlainText(), "");

    draft->setPlainText("  Says goodbye.\n\n");
    page.findChild<QPushButton*>("Apply Description")->click();
    EXPECT_EQ(state.status, "Updated description for Greet.Bye.");
    // Applying trims the draft: "  Says goodbye.\n\n" is stored as "Says goodbye.".
    EXPECT_EQ(state.dictionaryDescriptions.at("Greet.Bye"), "Says goodbye.");

    // A blank description replaces the symbol's own summary.
    list->setCurrentRow(1);
    draft->setPlainText(" \n ");
    page.findChild<QPushButton*>("Apply Description")->click();
    // The whitespace-only draft trims to empty, and that empty description replaces Hello's
    // summary.
    EXPECT_EQ(workshop.summaries(), (std::vector<std::string>{"Greet.Bye=Says goodbye.", "Greet.Hello="}));

    // Renaming a Sub moves the selection to the first symbol; the old description stays behind.
    workshop.workspace.setSourceText("Sub Greet_Wave\nEndSub\nSub Greet_Bye(name)\nEndSub\n");
    PackageDictionaryBuilder::refreshDictionarySymbols(workshop.workspace);
    // Greet_Hello was renamed Greet_Wave, so the list is now Bye then Wave, and the selection goes
    // to the first symbol.
    EXPECT_EQ(listedIDs(*list), (QStringList{"Greet.Bye", "Greet.Wave"}));
    EXPECT_EQ(state.selectedDictionarySymbolID, QString("Greet.Bye"));
    // Wave has no stored description and gets the portable routine fallback; Bye keeps its applied
    // text.
    EXPECT_EQ(workshop.summaries(),
              (std::vector<std::string>{"Greet.Bye=Says goodbye.", "Greet.Wave=Portable BASIC source routine."}));

    // Without symbols the list and the description give way to their empty states.
    workshop.workspace.setSourceText("Sub Helper\nEndSub\n");
    page.hide();
    // The hide and show pair is what triggers the refresh, because the page refreshes when shown.
    page.show(); // showing the page refreshes
    EXPECT_EQ(state.status, "Discovered 0 public symbol(s).");
    EXPECT_FALSE(state.selectedDictionarySymbolID);
    // The page has two stacks, for the list and for the description; with no symbols, neither
    // shows the list or the draft's container.
    const auto stacks = page.findChildren<QStackedWidget*>();
    ASSERT_EQ(stacks.size(), 2);
    for (const QStackedWidget* stack : stacks)
        EXPECT_TRUE(stack->currentWidget() != list && stack->currentWidget() != draft->parentWidget());
    QStringList shown;
    for (const QLabel* label : page.findChildren<QLabel*>())
        if (label->isVisible()) shown.append(label->text());
    EXPECT_TRUE(shown.contains("No public symbols found"));
    EXPECT_TRUE(shown.contains("Choose a symbol"));
}

TEST(PackageDictionaryBuilder, SavingWritesThePackagesDictionaryWithTheDraftApplied)
{
    DictionaryWorkshop workshop;
    const fs::path package = workshop.openGreeting();
    // The draft is applied on save, trimmed, to the selected symbol Bye before the file is
    // written.
    workshop.workspace.update([](LibraryWorkshopState& state) { state.dictionaryDraft = " Waves goodbye. "; });
    workshop.workspace.saveDictionaryDescriptions();
    // The save counts 2 symbols and notifies the catalog once.
    EXPECT_EQ(workshop.workspace.state().status, "Saved descriptions for 2 symbol(s).");
    EXPECT_EQ(workshop.catalogChanges, 1);
    // The written file drops Gone, orders keys alphabetically and indents by two spaces with a
    // trailing newline. Each entry adds insertText (name plus an opening parenthesis), kind method
    // and executionStatus source.
    EXPECT_EQ(readFile(package / "Dictionary.sblibrary.json"), R"json({
  "entries": [
    {
      "executionStatus": "source",
      "insertText": "Greet_Bye(",
      "kind": "method",
      "library": "Greet",
      "name": "Bye",
      "signature": "Greet_Bye(name)",
      "summary": "Waves goodbye."
    },
    {
      "executionStatus": "source",
      "insertText": "Greet_Hello(",
      "kind": "method",
      "library": "Greet",
      "name": "Hello",
      "signature": "Greet_Hello()",
      "summary": "Says hello."
    }
  ],
  "formatVersion": 1,
  "name": "Greeting",
  "version": "1.0.0"
}
)json");

    // A package without symbols writes an empty list.
    workshop.workspace.setSourceText("Sub Helper\nEndSub\n");
    workshop.workspace.saveDictionaryDescriptions();
    EXPECT_EQ(workshop.workspace.state().status, "Saved descriptions for 0 symbol(s).");
    // With no public symbols the file is still written, with an empty entries array.
    EXPECT_NE(readFile(package / "Dictionary.sblibrary.json").find("\"entries\": []"), std::string::npos);
}

TEST(PackageDictionaryBuilder, ANativePackagesDictionaryGoesUnderArtifacts)
{
    DictionaryWorkshop workshop;
    // The native package has no manifest file; the test sets URL, manifest and entries in state
    // directly.
    const fs::path package = workshop.folder.folder("Math.swlib");
    BasicSwiftLibraryManifest manifest;
    manifest.name = "Math Kit";
    manifest.version = "2.1.0";
    manifest.namespaceName = "Math";
    workshop.workspace.update([&](LibraryWorkshopState& state) {
        state.packageURL = package;
        state.packageManifest = manifest;
        state.libraryEntries = {BasicLibraryEntry("Math", "Twice", "Twice(n)", "Doubles.", "method", std::nullopt,
                                                  BasicLibraryExecutionStatus::native)};
    });
    // With no dictionary file, loading selects the only symbol and takes its own summary,
    // Doubles., as the draft.
    PackageDictionaryBuilder::loadDictionaryDescriptions(workshop.workspace);
    EXPECT_EQ(workshop.workspace.state().selectedDictionarySymbolID, QString("Math.Twice"));
    EXPECT_EQ(workshop.workspace.state().dictionaryDraft, "Doubles.");
    workshop.workspace.saveDictionaryDescriptions();
    const BasicLibraryManifest written = BasicLibraryManifest::fromJSON(
        nlohmann::json::parse(readFile(package / "Artifacts/intellisense.sblibrary.json")));
    EXPECT_EQ(written.name, "Math Kit");
    EXPECT_EQ(written.version, "2.1.0");
    // Author and summary were never set in the manifest, so the written file has neither.
    EXPECT_FALSE(written.author);
    EXPECT_FALSE(written.summary);
    // The entries are written back exactly as they stand in state.
    EXPECT_EQ(written.entries, workshop.workspace.state().libraryEntries);
    EXPECT_EQ(workshop.catalogChanges, 1);

    // A file where the Artifacts folder should be stops the save with the workshop's alert.
    fs::remove_all(package / "Artifacts");
    // A regular file named Artifacts blocks the folder the save needs, so the save fails.
    workshop.folder.write("Math.swlib/Artifacts", "in the way");
    workshop.workspace.update([](LibraryWorkshopState& state) { state.status = "Before."; });
    workshop.workspace.saveDictionaryDescriptions();
    EXPECT_TRUE(workshop.workspace.state().showingError);
    // The error is a fixed 38-character prefix followed by a non-empty reason.
    EXPECT_EQ(workshop.workspace.state().errorMessage.left(38), "Couldn't save the library dictionary. ");
    EXPECT_GT(workshop.workspace.state().errorMessage.size(), 38);
    // A failed save leaves the earlier status and does not tell the catalog again.
    EXPECT_EQ(workshop.workspace.state().status, "Before.");
    EXPECT_EQ(workshop.catalogChanges, 1);

    // With no package open nothing happens.
    DictionaryWorkshop closed;
    // With no package open, the save writes nothing, reports no change, and shows no error.
    closed.workspace.saveDictionaryDescriptions();
    EXPECT_EQ(closed.catalogChanges, 0);
    // Without an open package there is no dictionary URL.
    EXPECT_FALSE(PackageDictionaryBuilder::dictionaryManifestURL(closed.workspace.state()));
    EXPECT_FALSE(closed.workspace.state().showingError);
}
