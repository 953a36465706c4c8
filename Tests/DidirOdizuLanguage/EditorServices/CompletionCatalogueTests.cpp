/*
 * Pins the contents of the standard completion catalogue: its size and order, per-library counts,
 * the shape of each row's signature and insertion text, sample summaries, keywords and the classic
 * library list. The built-in rows come first and the supplementary catalogue fills the tail. Later
 * tests show how provider member names filter extension method rows through answeredEntries, how
 * completions lists one library's insertion texts, and which names each native provider reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EditorServices/BasicCompletionQuery.hpp"
#include "EditorServices/BasicStandardCompletionCatalogue.hpp"
#include "ExtensionProviders/BasicNativeLibraryProviders.hpp"

namespace {

// Linear search by exact, case-sensitive qualified name; returns a pointer into the vector
// standardEntries returns, or null when absent, so callers can take its index by pointer
// subtraction.
const BasicLibraryEntry* findEntry(const std::string& qualifiedName)
{
    for (const BasicLibraryEntry& entry : BasicIntelliSense::standardEntries())
        if (entry.qualifiedName() == qualifiedName) return &entry;
    return nullptr;
}

TEST(CompletionCatalogueTests, BlocksAndLandmarkRows)
{
    const auto& entries = BasicIntelliSense::standardEntries();
    // The 350 rows split into 264 built-in rows at indices 0 to 263 and 86 supplementary rows from
    // index 264 on: 264 + 86 = 350.
    ASSERT_EQ(entries.size(), 350u);
    EXPECT_EQ(entries.front().qualifiedName(), "TextWindow.Write");
    EXPECT_EQ(entries.back().qualifiedName(), "Sound.PlayBellRingAndWait");
    EXPECT_EQ(entries[264].qualifiedName(), "TextWindow.Show");

    const auto& supplementary = BasicStandardLibraryCatalog::entries();
    ASSERT_EQ(supplementary.size(), 86u);
    // The supplementary catalogue must appear unchanged and in the same order as the tail of the
    // standard list.
    EXPECT_TRUE(std::equal(supplementary.begin(), supplementary.end(), entries.begin() + 264));

    // Keyboard and Program each appear in two separate runs of the built-in block.
    std::vector<std::string> runs;
    // Collapses consecutive rows of one library into a single run, so a library counted twice has
    // another library's rows between its two runs.
    for (std::size_t i = 0; i < 264; ++i)
        if (runs.empty() || runs.back() != entries[i].library) runs.push_back(entries[i].library);
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "Keyboard"), 2);
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "Program"), 2);
    // Pointer arithmetic finds the row just before Keyboard.IsKeyDown, which must be a Mouse row;
    // this only works because findEntry points into entries.data().
    EXPECT_EQ(entries[findEntry("Keyboard.IsKeyDown") - entries.data() - 1].qualifiedName(), "Mouse.IsX2ButtonDown");
}

TEST(CompletionCatalogueTests, RowsPerLibrary)
{
    // The 29 counts sum to 350, the total asserted above; map equality also rejects any library
    // missing from this list.
    const std::map<std::string, int> expected{
        {"TextWindow", 19},  {"Text", 15},           {"Math", 24},     {"Array", 10},  {"DateTime", 15},
        {"Sort", 3},         {"Files", 9},           {"Keyboard", 7},  {"Serial", 5},  {"GameWindow", 3},
        {"GameControls", 5}, {"GameController", 24}, {"Clock", 12},    {"File", 20},   {"GraphicsWindow", 56},
        {"Shapes", 41},      {"Mouse", 9},           {"System", 3},    {"Program", 5}, {"Sound", 14},
        {"Network", 2},      {"Timer", 4},           {"ImageList", 4}, {"Turtle", 15}, {"Controls", 16},
        {"Desktop", 3},      {"Dictionary", 2},      {"Flickr", 2},    {"Stack", 3},
    };
    std::map<std::string, int> counted;
    for (const BasicLibraryEntry& entry : BasicIntelliSense::standardEntries()) ++counted[entry.library];
    EXPECT_EQ(counted, expected);
}

TEST(CompletionCatalogueTests, KindsInsertTextsAndStatusFollowTheSignature)
{
    std::map<std::string, int> kinds;
    for (const BasicLibraryEntry& entry : BasicIntelliSense::standardEntries()) {
        SCOPED_TRACE(entry.qualifiedName());
        ++kinds[entry.kind];
        EXPECT_EQ(entry.executionStatus, BasicLibraryExecutionStatus::native);
        // The signature must begin with the bare name, so rest is what follows it: parentheses for
        // methods, nothing for properties, an assignment for events.
        EXPECT_TRUE(entry.signature.starts_with(entry.name));
        EXPECT_FALSE(entry.summary.empty());
        const std::string rest = entry.signature.substr(entry.name.size());
        if (entry.kind == "method") {
            EXPECT_TRUE(rest.starts_with("(") && rest.ends_with(")"));
            EXPECT_EQ(entry.insertText, entry.name + "(");
        } else if (entry.kind == "property") {
            EXPECT_EQ(rest, "");
            EXPECT_EQ(entry.insertText, entry.name);
        } else {
            // ASSERT ends the test on any kind other than the three, so an unknown kind fails
            // outright.
            ASSERT_EQ(entry.kind, "event");
            EXPECT_TRUE(rest == " = SubName" || rest == " = Handler");
            // Only GameController events get the trailing assignment in their insertion text;
            // other events insert just the name.
            EXPECT_EQ(entry.insertText, entry.library == "GameController" ? entry.name + " = " : entry.name);
        }
    }
    // 244 + 88 + 18 = 350, so every row is one of the three kinds.
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"method", 244}, {"property", 88}, {"event", 18}}));
    EXPECT_EQ(findEntry("GameController.ControllerConnected")->insertText, "ControllerConnected = ");
    EXPECT_EQ(findEntry("GraphicsWindow.MouseDown")->insertText, "MouseDown");
    EXPECT_EQ(findEntry("Controls.ButtonClicked")->insertText, "ButtonClicked");
}

TEST(CompletionCatalogueTests, SummariesOfTellingRows)
{
    struct Case {
        const char* qualifiedName;
        const char* summary;
    };
    const Case cases[] = {
        {"Text.GetSubText", "Returns a substring using Didir Odizu's one-based start index."},
        {"Math.Pi", "The mathematical constant π."},
        {"Files.CSVplaceholder", "Text used for empty CSV cells."},
        {"Serial.AvailablePorts", "Returns discovered /dev/cu.* and /dev/tty.* serial devices."},
        {"GameController.IsButtonDown",
         "Returns whether a mapped logical button is held on the selected or optional one-based controller index."},
        {"Shapes.Zoom", "Scales a shape horizontally and vertically. Scale factors range from 0.1 to 20."},
        {"Stack.PushValue",
         "Pushes a value onto a named stack. ORV also accepts a one-argument default-stack convenience form."},
        {"Sound.SetVolume", "ORV host extension: sets playback volume from 0 (silent) to 100 (maximum)."},
        {"Keyboard.SendKeys", "Posts Unicode keyboard input; Linux Accessibility permission may be required."},
        {"Sound.PlayClickAndWait", "Plays the system click sound; native playback is asynchronous on Linux."},
    };
    for (const Case& c : cases) {
        const BasicLibraryEntry* entry = findEntry(c.qualifiedName);
        // ASSERT stops at the first missing row instead of dereferencing null.
        ASSERT_NE(entry, nullptr) << c.qualifiedName;
        EXPECT_EQ(entry->summary, c.summary);
    }
}

TEST(CompletionCatalogueTests, NamesAreUniqueIgnoringCaseAndFilesIsNotFile)
{
    // Keeping all 350 rows through deduplication means no two rows collide under its comparison;
    // Files and File stay separate libraries.
    EXPECT_EQ(BasicIntelliSense::deduplicatedEntries(BasicIntelliSense::standardEntries()).size(), 350u);
    ASSERT_NE(findEntry("Files.ReadToArray"), nullptr);
    ASSERT_NE(findEntry("File.ReadContents"), nullptr);
    // ReadToArray belongs to Files only; File has no such row.
    EXPECT_EQ(findEntry("File.ReadToArray"), nullptr);
}

TEST(CompletionCatalogueTests, KeywordsAndClassicLibraries)
{
    // The vector comparison also checks the exact order of the keywords.
    EXPECT_EQ(BasicIntelliSense::keywords(),
              (std::vector<std::string>{"If",     "Then",  "ElseIf",   "Else", "EndIf",  "For",    "To",     "Step",
                                        "EndFor", "While", "EndWhile", "Sub",  "EndSub", "Return", "Import", "Export",
                                        "And",    "Or",    "Not",      "True", "False",  "Goto",   "Mod"}));
    const auto& classic = BasicIntelliSense::classicBaseLibraries();
    EXPECT_EQ(classic.size(), 20u);
    EXPECT_EQ(classic.front(), "Array");
    EXPECT_EQ(classic.back(), "Turtle");
    // Every classic library has rows; the nine extension namespaces are not classic.
    std::set<std::string> libraries;
    for (const BasicLibraryEntry& entry : BasicIntelliSense::standardEntries()) libraries.insert(entry.library);
    // Each of the 20 classic names must have at least one row; 29 libraries in all leaves nine
    // outside the classic set.
    for (const std::string& name : classic) EXPECT_TRUE(libraries.count(name)) << name;
    EXPECT_EQ(libraries.size(), 29u);
}

// Extension methods are offered because a provider's member row answers them; the catalogue
// gives their texts and order.
TEST(CompletionCatalogueTests, ExtensionMethodsAreThoseTheProvidersRowsAnswer)
{
    using Texts = std::vector<std::string>;
    // The lowercase library argument still yields the Sort rows, so completions matches libraries
    // regardless of case; methods get an opening parenthesis and the property does not.
    EXPECT_EQ(BasicIntelliSense::completions("", std::string("sort"), BasicIntelliSense::standardEntries()),
              (Texts{"ByIndex(", "ByValue(", "CaseSensitive"}));
    // With the real providers every row is answered and kept.
    EXPECT_EQ(BasicIntelliSense::answeredEntries(BasicNativeLibraryProviders::memberNames).size(), 350u);

    // Without the ByValue row of the Sort provider the method is not offered; its property
    // stays, and a built-in member (Keyboard.IsKeyDown) stays without any provider row.
    const auto withoutByValue = [](std::string_view library) -> std::vector<std::string> {
        // The lambda matches lowercase namespace names, as the expected results require; every
        // other namespace falls through to the real providers.
        if (library == "sort") return {"byindex"};
        if (library == "keyboard") return {"altdown"};
        return BasicNativeLibraryProviders::memberNames(library);
    };
    const std::vector<BasicLibraryEntry> entries = BasicIntelliSense::answeredEntries(withoutByValue);
    EXPECT_EQ(BasicIntelliSense::completions("", std::string("Sort"), entries), (Texts{"ByIndex(", "CaseSensitive"}));
    EXPECT_EQ(BasicIntelliSense::completions("", std::string("Keyboard"), entries), (Texts{"AltDown(", "IsKeyDown("}));
    // Sort loses one row and Keyboard five of its seven, keeping AltDown and the built-in
    // IsKeyDown: 350 - 1 - 5 = 344.
    EXPECT_EQ(entries.size(), 350u - 1 - 5);
    // No names at all: every row stays.
    EXPECT_EQ(BasicIntelliSense::answeredEntries(nullptr).size(), 350u);
}

// The names completion checks are those of the rows each namespace's providers answer, in
// provider order.
TEST(CompletionCatalogueTests, ProviderMemberNamesComeFromTheirRows)
{
    using Names = std::vector<std::string>;
    const struct {
        std::string_view library;
        Names names;
    } cases[] = {
        {"Mouse", {"mousex", "mousey"}},
        {"GAMEWINDOW", {"activate", "clear", "show"}},
        {"Network",
         {"downloadfile", "getwebpagecontents", "ping", "downloadfile", "isavailable", "ping", "uploadfile"}},
        {"Clipboard",
         {"clear", "containsaudio", "containsimage", "containstext", "settext", "clear", "containsimage",
          "containstext", "settext"}},
        {"NoSuchLibrary", {}},
    };
    // Names come back lowercased, in provider order and with duplicates kept, as Network and
    // Clipboard show; the library is matched regardless of case and an unknown one yields an empty
    // list.
    for (const auto& entry : cases)
        EXPECT_EQ(BasicNativeLibraryProviders::memberNames(entry.library), entry.names) << entry.library;

    // Only the last two System names are checked, so the names before them are not pinned.
    const Names system = BasicNativeLibraryProviders::memberNames("System");
    ASSERT_GE(system.size(), 2u);
    EXPECT_EQ(Names(system.end() - 2, system.end()), (Names{"openwebsite", "runapp"}));
    const Names controls = BasicNativeLibraryProviders::memberNames("GameControls");
    EXPECT_EQ(controls.size(), 19u);
    const Names files = BasicNativeLibraryProviders::memberNames("Files");
    // Files names are checked by membership only, wherever they appear in the list.
    for (const char* name : {"appendcontents", "getallfiles", "relocate", "renamefile", "readcsv"})
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
}

} // namespace
