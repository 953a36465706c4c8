// The base reference panel and the member editor of the reference dictionary workspace.
#include "LibraryDictionaryWorkspace/DictionaryTestSupport.hpp"

#include "LibraryDictionaryWorkspace/LibraryDictionaryWorkspaceState.hpp"

#include "EditorServices/BasicIntelliSense.hpp"

using namespace DictionaryTesting;

namespace {

// Only plain member names, in manifest order, for comparing listing order.
std::vector<std::string> names(const std::vector<BasicLibraryEntry>& entries)
{
    std::vector<std::string> result;
    for (const auto& entry : entries) result.push_back(entry.name);
    return result;
}

// Namespace-qualified names such as "Tools.Run", so spelling and order can be checked together.
std::vector<std::string> qualifiedNames(const std::vector<BasicLibraryEntry>& entries)
{
    std::vector<std::string> result;
    for (const auto& entry : entries) result.push_back(entry.qualifiedName());
    return result;
}

// Looks an entry up by id in the standard catalogue. Throwing makes a wrong id fail the test
// instead of returning a missing reference.
const BasicLibraryEntry& catalogueEntry(const std::string& id)
{
    for (const auto& entry : BasicIntelliSense::standardEntries())
        if (entry.id() == id) return entry;
    throw std::runtime_error("no catalogue entry " + id);
}

} // namespace

// The panel starts on the Array library. With no query, its members are listed in the order shown.
TEST(DictionaryBaseReference, ListsTheCatalogueMembersOfOneLibraryFilteredAsTyped)
{
    LibraryDictionaryWorkspaceState state(nullptr);
    EXPECT_EQ(state.selectedBaseLibrary(), "Array");
    EXPECT_EQ(
        names(state.filteredBaseEntries()),
        (std::vector<std::string>{"ContainsIndex", "ContainsValue", "GetAllIndices", "GetIndexOfValue", "GetItemCount",
                                  "GetValue", "GetValueAtIndex", "IsArray", "RemoveValue", "SetValue"}));

    // The query is matched without letter case against name, summary and signature. It is not
    // trimmed, so a leading blank can make it match nothing.
    const std::pair<std::string, std::vector<std::string>> queries[] = {
        // Only a summary holds it.
        {"first item equal", {"GetIndexOfValue"}},
        // Letter case does not matter.
        {"GETVALUE", {"GetValue", "GetValueAtIndex"}},
        // Signatures count too.
        {"(value)", {"IsArray"}},
        // The query is not trimmed: no text holds a blank before the name.
        {" GetValue", {}},
    };
    for (const auto& [query, expected] : queries) {
        state.setBaseQuery(query);
        EXPECT_EQ(names(state.filteredBaseEntries()), expected) << query;
    }
    // Only classic libraries by exact name.
    state.setBaseQuery("");
    state.setSelectedBaseLibrary("array");
    EXPECT_TRUE(state.filteredBaseEntries().empty());
}

// Ticks are kept by id across library switches and queries. That is why "TextWindow.WriteLine" can
// be ticked while the "zzz" query hides every row, and a second toggle of the same id removes it
// again.
TEST(DictionaryBaseReference, TicksAcrossLibrariesAreCopiedInCatalogueOrderAsDocumentation)
{
    LibraryDictionaryWorkspaceState state(nullptr);
    state.toggleBaseEntry("Array.SetValue");
    state.toggleBaseEntry("Array.IsArray");
    state.toggleBaseEntry("Array.IsArray"); // unticked again
    state.setSelectedBaseLibrary("TextWindow");
    state.setBaseQuery("zzz");
    state.toggleBaseEntry("TextWindow.WriteLine");
    EXPECT_EQ(state.selectedBaseEntries(), (std::set<std::string>{"Array.SetValue", "TextWindow.WriteLine"}));

    // Adding copies the ticked entries, reports how many were added and clears every tick.
    state.addSelectedBaseEntries();
    EXPECT_EQ(state.status(), "Added 2 reference member(s).");
    EXPECT_TRUE(state.selectedBaseEntries().empty());
    const auto& entries = state.activeDocument().manifest.entries;
    // TextWindow rows come before Array rows in the catalogue.
    EXPECT_EQ(qualifiedNames(entries), (std::vector<std::string>{"TextWindow.WriteLine", "Array.SetValue"}));
    // Each copy equals its catalogue entry in every field except the execution status. The status
    // changes from native to documentation-only.
    for (const auto& entry : entries) {
        BasicLibraryEntry expected = catalogueEntry(entry.id());
        EXPECT_EQ(expected.executionStatus, BasicLibraryExecutionStatus::native);
        expected.executionStatus = BasicLibraryExecutionStatus::documentationOnly;
        EXPECT_EQ(entry, expected);
    }
    EXPECT_TRUE(state.activeDocument().hasUnsavedChanges());
}

// The custom "array.setvalue" blocks the catalogue's Array.SetValue, because presence is checked
// without letter case. The tick is still cleared.
TEST(DictionaryBaseReference, MembersAlreadyPresentInAnyLetterCaseAreSkipped)
{
    LibraryDictionaryWorkspaceState state(nullptr);
    state.setMemberForm({"array", "setvalue", "method", "setvalue(a)", ""});
    state.addCustomMember();
    state.toggleBaseEntry("Array.SetValue");
    state.addSelectedBaseEntries();
    EXPECT_EQ(state.status(), "Selected members were already present.");
    EXPECT_TRUE(state.selectedBaseEntries().empty());
    EXPECT_EQ(qualifiedNames(state.activeDocument().manifest.entries), std::vector<std::string>{"array.setvalue"});

    // Nothing ticked reports the same.
    state.addSelectedBaseEntries();
    EXPECT_EQ(state.status(), "Selected members were already present.");
}

// The ticks belong to the current tab. Both newDocument and selectDocument clear them, so they
// never carry over to another dictionary.
TEST(DictionaryBaseReference, SwitchingTabsOrCreatingOneClearsTheTicks)
{
    LibraryDictionaryWorkspaceState state(nullptr);
    state.selectFirstDocumentIfNone();
    const QUuid first = state.documents().front().id;
    state.toggleBaseEntry("Array.SetValue");
    state.newDocument();
    EXPECT_TRUE(state.selectedBaseEntries().empty());
    state.toggleBaseEntry("Array.SetValue");
    state.selectDocument(first);
    EXPECT_TRUE(state.selectedBaseEntries().empty());
}

// The insert text comes from the kind. A property inserts the bare name, while a method or event
// inserts the name followed by "(". Namespace, name and signature are trimmed, but the summary is
// stored as typed.
TEST(DictionaryMemberForm, AddsTrimmedMembersWithTheInsertTextOfTheirKind)
{
    const std::tuple<std::string, std::string, std::string> kinds[] = {
        {"property", "Level", "Level"},
        {"method", "Start", "Start("},
        {"event", "Ticked", "Ticked("},
    };
    LibraryDictionaryWorkspaceState state(nullptr);
    for (const auto& [kind, name, insertText] : kinds) {
        state.setMemberForm({"  Game \n", " " + name + " ", kind, " " + name + "() ", " Keeps blanks "});
        state.addCustomMember();
        EXPECT_EQ(state.status(), QString::fromStdString("Added Game." + name + "."));
        const BasicLibraryEntry& added = state.activeDocument().manifest.entries.back();
        EXPECT_EQ(added,
                  BasicLibraryEntry("Game", name, name + "()", " Keeps blanks ", kind, insertText,
                                    BasicLibraryExecutionStatus::documentationOnly));
        // Name, signature and description are cleared; namespace and kind stay.
        EXPECT_EQ(state.memberForm().namespaceName, "  Game \n");
        EXPECT_EQ(state.memberForm().kind, kind);
        EXPECT_EQ(state.memberForm().name, "");
        EXPECT_EQ(state.memberForm().signature, "");
        EXPECT_EQ(state.memberForm().summary, "");
    }
    EXPECT_EQ(state.activeDocument().manifest.entries.size(), 3u);
}

// Each form is missing the namespace, the name or the signature once blanks are trimmed. A fresh
// state per case keeps entries from earlier cases out, and the refused form is left untouched for
// the user to fix.
TEST(DictionaryMemberForm, RefusesAnIncompleteFormAndKeepsIt)
{
    const LibraryDictionaryWorkspaceState::MemberForm forms[] = {
        {"  ", "Run", "method", "Run()", "text"},
        {"Tools", "\n", "method", "Run()", "text"},
        {"Tools", "Run", "method", " ", "text"},
    };
    for (const auto& form : forms) {
        LibraryDictionaryWorkspaceState state(nullptr);
        state.setMemberForm(form);
        state.addCustomMember();
        EXPECT_EQ(state.status(), "Namespace, member name and signature are required.");
        EXPECT_EQ(state.memberForm().namespaceName, form.namespaceName);
        EXPECT_EQ(state.memberForm().name, form.name);
        EXPECT_EQ(state.memberForm().signature, form.signature);
        EXPECT_EQ(state.memberForm().summary, form.summary);
        EXPECT_TRUE(state.activeDocument().manifest.entries.empty());
    }
}

// "TOOLS.run" matches "Tools.Run" without letter case. It replaces that entry at the same index,
// takes the new spelling, kind, insert text and summary, and reports "Updated".
TEST(DictionaryMemberForm, AMemberOfTheSameNameInOtherCaseIsReplacedInPlace)
{
    LibraryDictionaryWorkspaceState state(nullptr);
    for (const std::string name : {"First", "Run", "Last"}) {
        state.setMemberForm({"Tools", name, "method", name + "()", ""});
        state.addCustomMember();
    }
    state.setMemberForm({"TOOLS", "run", "property", "run", "Now a property."});
    state.addCustomMember();
    EXPECT_EQ(state.status(), "Updated TOOLS.run.");
    const auto& entries = state.activeDocument().manifest.entries;
    EXPECT_EQ(qualifiedNames(entries), (std::vector<std::string>{"Tools.First", "TOOLS.run", "Tools.Last"}));
    EXPECT_EQ(entries[1].kind, "property");
    EXPECT_EQ(entries[1].insertText, "run");
    EXPECT_EQ(entries[1].summary, "Now a property.");
}

// An empty author or summary clears the field to nullopt, while blanks alone are kept. Unsaved
// state compares against the saved content, so restoring the name clears it. removeMember takes a
// manifest index and leaves the status as it was.
TEST(DictionaryMemberForm, DetailsFieldsEditTheActiveDictionary)
{
    LibraryDictionaryWorkspaceState state(nullptr);
    state.setAuthor("Ada");
    EXPECT_EQ(state.activeDocument().manifest.author, "Ada");
    state.setAuthor("");
    EXPECT_EQ(state.activeDocument().manifest.author, std::nullopt);
    state.setSummary(" ");
    EXPECT_EQ(state.activeDocument().manifest.summary, " ");
    state.setSummary("");
    EXPECT_EQ(state.activeDocument().manifest.summary, std::nullopt);

    // Changing the name and back leaves nothing unsaved.
    state.setName("Other");
    EXPECT_TRUE(state.activeDocument().hasUnsavedChanges());
    state.setName("NewLibrary");
    EXPECT_FALSE(state.activeDocument().hasUnsavedChanges());

    for (const std::string name : {"A", "B", "C"}) {
        state.setMemberForm({"Tools", name, "method", name + "()", ""});
        state.addCustomMember();
    }
    const QString status = state.status();
    state.removeMember(1);
    EXPECT_EQ(qualifiedNames(state.activeDocument().manifest.entries),
              (std::vector<std::string>{"Tools.A", "Tools.C"}));
    EXPECT_EQ(state.status(), status);
}
