// Installed source libraries for runs (load reports) and for the editor (completion entries).
#include <gtest/gtest.h>

#include "ModuleTestFolder.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The entry climbs two levels above the package, so loading fails the containment check; the
// loaders report this as a failure line and keep going.
const std::string unsafeManifest =
    R"({"formatVersion":1,"name":"Broken","version":"1.0.0","namespace":"Broken","entry":"../../x.sb","enabled":true})";

// Collects the signature texts so the order and formatting of completion entries can be compared
// in one expectation.
std::vector<std::string> namesOf(const std::vector<BasicLibraryEntry>& entries)
{
    std::vector<std::string> names;
    for (const BasicLibraryEntry& entry : entries) names.push_back(entry.signature);
    return names;
}

} // namespace

// A namespace counts only when followed by a dot in code. Matching ignores case and allows spaces
// before the dot. Text inside string literals, where backslash-quote does not end the string, and
// text after an apostrophe comment are skipped. The name must stand alone, so MyTools and Tools_
// do not count.
TEST(SourceLibraryReferenceTests, NamespaceUseCountsOnlyInCode)
{
    const std::pair<const char*, bool> cases[] = {
        {"Tools.Greet()", true},          {"x = tools  .Greet", true},       {"x = 1\n  TOOLS.\n", true},
        {"s = \"Tools.Greet\"", false},   {"s = \"a \\\" Tools.x\"", false}, {"' Tools.Greet()", false},
        {"x = 1 ' Tools.Greet()", false}, {"MyTools.Greet()", false},        {"Tools_Greet()", false},
    };
    for (const auto& [program, expected] : cases)
        EXPECT_EQ(BasicSourceLibraryLoader::referencesNamespace(program, {"Other", "Tools"}), expected) << program;
    // An empty namespace list matches nothing, and a namespace containing dots is matched as a
    // whole.
    EXPECT_FALSE(BasicSourceLibraryLoader::referencesNamespace("Tools.Greet()", {}));
    EXPECT_TRUE(BasicSourceLibraryLoader::referencesNamespace("a.b.Greet()", {"a.b"}));
}

// Packages are picked when an Import names them (the manifest name, ignoring case) or when code
// uses their namespace. Off is imported but disabled and is skipped without a failure. Broken is
// attempted because Broken.Call appears, even inside a branch that never runs.
TEST(SourceLibraryLoadTests, LoadsReferencedEnabledPackagesWithHeadersAndUnits)
{
    ModuleTestFolder folder;
    const fs::path library = folder / "Libraries";
    folder.package("Libraries/Tools.sblib", "Tool Box", "Tools", "Sub Tools_A()\nEndSub\n");
    folder.package("Libraries/geo.sblib", "Geometry", "Geo", "Sub Geo_B()\nEndSub");
    folder.package("Libraries/Off.sblib", "Off", "Off", "Sub Off_C()\nEndSub", false);
    folder.package("Libraries/Unused.sblib", "Unused", "Unused", "Sub Unused_D()\nEndSub");
    folder.package("Libraries/Broken.sblib", "Broken", "Broken", "x");
    folder.write("Libraries/Broken.sblib/manifest.json", unsafeManifest);

    const BasicSourceLibraryLoadReport report = BasicSourceLibraryLoader::loadReferenced(
        library, "Import \"tool box\"\n  import Off\nx = Geo.Area\nIf 0 = 1 Then\n Broken.Call()\nEndIf\n");
    // Geometry comes before Tool Box here, while loadEnabled below puts Tool Box first.
    EXPECT_EQ(report.names, (std::vector<std::string>{"Geometry", "Tool Box"}));
    EXPECT_EQ(report.failures,
              std::vector<std::string>{"Broken.sblib: The .sblib entry path must stay inside its package."});
    // Each package's source is preceded by a header comment with its name and version, and a blank
    // line separates packages. Geo's text lacks a final newline, so one is added before the
    // separator.
    EXPECT_EQ(report.source,
              "' --- Source library: Geometry v1.0.0 ---\nSub Geo_B()\nEndSub\n\n"
              "' --- Source library: Tool Box v1.0.0 ---\nSub Tools_A()\nEndSub\n");
    // Units keep each package's source exactly as read, without header or added newline, paired
    // with its namespace.
    EXPECT_EQ(report.units,
              (std::vector<BasicSourceUnit>{{"Geo", "Sub Geo_B()\nEndSub"}, {"Tools", "Sub Tools_A()\nEndSub\n"}}));

    // loadEnabled loads every enabled package whatever the program uses, in plain byte order of
    // folder names, where uppercase sorts before lowercase; Broken still yields its one failure.
    const BasicSourceLibraryLoadReport all = BasicSourceLibraryLoader::loadEnabled(library);
    EXPECT_EQ(all.names, (std::vector<std::string>{"Tool Box", "Unused", "Geometry"})); // plain order: T < U < g
    EXPECT_EQ(all.failures.size(), 1u);
}

// The blocker is a regular file, so a library path beneath it can be neither read nor created.
// Each loader turns this into a single failure line with its own prefix instead of throwing.
TEST(SourceLibraryLoadTests, FolderProblemsGiveOneFailureLine)
{
    ModuleTestFolder folder;
    const fs::path blocker = folder.write("file", "x");
    const BasicSourceLibraryLoadReport referenced =
        BasicSourceLibraryLoader::loadReferenced(blocker / "Libraries", "Import A");
    ASSERT_EQ(referenced.failures.size(), 1u);
    // rfind(prefix, 0) == 0 checks that the message starts with the prefix while allowing any
    // system error text after it.
    EXPECT_EQ(referenced.failures[0].rfind("Could not inspect source libraries: ", 0), 0u) << referenced.failures[0];
    EXPECT_TRUE(referenced.source.empty() && referenced.units.empty() && referenced.names.empty());
    const BasicSourceLibraryLoadReport enabled = BasicSourceLibraryLoader::loadEnabled(blocker / "Libraries");
    ASSERT_EQ(enabled.failures.size(), 1u);
    EXPECT_EQ(enabled.failures[0].rfind("Could not create source-library directory: ", 0), 0u);
    // A missing library folder is created and found empty, which gives a fully empty report rather
    // than a failure.
    EXPECT_EQ(BasicSourceLibraryLoader::loadReferenced(folder / "Empty", "Import A"), BasicSourceLibraryLoadReport{});
    EXPECT_TRUE(fs::is_directory(folder / "Empty"));
}

// Only Subs named with the namespace prefix, a non-empty remainder and well-formed parameters are
// listed, and commented-out Subs are ignored. A later Sub whose name equals an earlier one
// ignoring case is dropped, even when the earlier one was rejected (Tools_bad after Tools_Bad).
// Results come in name order ignoring case, not source order.
TEST(SourceLibraryEntryTests, ListsPublicTopLevelRoutinesOnly)
{
    const std::string source = "Sub Tools_\nEndSub\n"
                               "' Sub Tools_InComment()\n"
                               "Sub Tools_Bad(a, 2b)\nEndSub\n"
                               "  sub tools_draw ( x , y, )\nEndSub\n"
                               "Sub TOOLS_DRAW(z)\nEndSub\n"
                               "Sub Other_Thing()\nEndSub\n"
                               "Sub Tools_Area\nEndSub\n"
                               "Sub Tools_bad()\nEndSub\n";
    const std::vector<BasicLibraryEntry> entries =
        BasicSourceLibraryLoader::topLevelIntelliSenseEntries(source, "Tools");
    // Parameters are normalised: spaces are removed, a trailing comma is dropped, and a Sub
    // without parentheses gets "()".
    EXPECT_EQ(namesOf(entries), (std::vector<std::string>{"Tools_Area()", "tools_draw(x, y)"}));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].library, "Tools");
    EXPECT_EQ(entries[1].name, "draw");
    // insertText is the routine name as written plus an opening parenthesis, while name is only
    // the part after the prefix.
    EXPECT_EQ(entries[1].insertText, "tools_draw(");
    EXPECT_EQ(entries[1].summary, "Portable BASIC source routine.");
    EXPECT_EQ(entries[1].executionStatus, BasicLibraryExecutionStatus::source);
}

// Dictionary entries match routines by library and name ignoring case. A non-empty summary
// replaces the default, an empty one keeps it, and entries without a routine are ignored. The
// disabled package adds nothing, and Broken becomes a failure.
TEST(SourceLibraryEntryTests, DictionarySummariesReplaceTheDefaultWhenNotEmpty)
{
    ModuleTestFolder folder;
    folder.package("Libraries/Tools.sblib", "Tools", "Tools",
                   "Sub Tools_Greet(name)\nEndSub\nSub Tools_Wave()\nEndSub\n");
    folder.write("Libraries/Tools.sblib/Dictionary.sblibrary.json", R"({"formatVersion":1,"name":"Tools","version":"1",
        "entries":[{"library":"tools","name":"GREET","signature":"x","summary":"Says hello."},
                   {"library":"Tools","name":"Wave","signature":"x","summary":""},
                   {"library":"Tools","name":"Nothing","signature":"x","summary":"Unused."}]})");
    folder.package("Libraries/Off.sblib", "Off", "Off", "Sub Off_A()\nEndSub", false);
    folder.package("Libraries/Broken.sblib", "Broken", "Broken", "x");
    folder.write("Libraries/Broken.sblib/manifest.json", unsafeManifest);

    const BasicSourceLibraryEntries result = BasicSourceLibraryLoader::intelliSenseEntries(folder / "Libraries");
    ASSERT_EQ(result.entries.size(), 2u);
    EXPECT_EQ(result.entries[0].summary, "Says hello.");
    EXPECT_EQ(result.entries[1].summary, "Portable BASIC source routine.");
    EXPECT_EQ(result.failures,
              std::vector<std::string>{"Broken.sblib: The .sblib entry path must stay inside its package."});
    // A missing folder gives no entries.
    EXPECT_TRUE(BasicSourceLibraryLoader::intelliSenseEntries(folder / "Missing").entries.empty());
}
