/*
 * Checks the completion query, entry deduplication and merging, library name cleanup and
 * dictionary loading against the standard catalogue and small hand-built entry lists. Every
 * completion query goes through a helper that asks both the direct function and an index built
 * from the same entries, and the helper fails the test when the two disagree, so each case covers
 * both paths. The expected lists fix the ordering, which keywords join in, how letter case and
 * blanks in library names are treated, and which execution statuses are offered with or without a
 * library.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "EditorServices/BasicCompletionQuery.hpp"
#include "EditorServices/BasicLibraryManifest.hpp"
#include "EditorServices/BasicStandardCompletionCatalogue.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "ModuleTestFolder.hpp"

namespace {

using Status = BasicLibraryExecutionStatus;
using Texts = std::vector<std::string>;

// Builds a minimal entry whose signature is the name plus empty parentheses, with an empty
// summary; status defaults to documentation only and kind to method, and the tests vary both to
// see which rows are offered.
BasicLibraryEntry entry(const std::string& library, const std::string& name, Status status = Status::documentationOnly,
                        const std::string& kind = "method")
{
    return BasicLibraryEntry(library, name, name + "()", "", kind, std::nullopt, status);
}

// Both ways of answering a query must agree; the tests check them together.
Texts complete(std::string_view prefix, const std::optional<std::string>& library,
               const std::vector<BasicLibraryEntry>& entries)
{
    // The direct answer is what the tests compare against; the index answer only has to equal it.
    const Texts direct = BasicIntelliSense::completions(prefix, library, entries);
    // The message names the prefix and library so a mismatch between the two paths points to its
    // case; an absent library prints as (none).
    EXPECT_EQ(BasicCompletionIndex(entries).completions(prefix, library), direct)
        << "prefix '" << prefix << "' library '" << library.value_or("(none)") << "'";
    return direct;
}

// Prefixes and library names match regardless of letter case, while the inserted text keeps the
// catalogue's spelling, as "MATH.p" giving "Math.Pi" and "Math.Power(" shows.
TEST(CompletionQueryTests, CatalogueQueries)
{
    const auto& catalogue = BasicIntelliSense::standardEntries();
    // With no library, "en" matches only the four block-closing keywords, so keywords take part in
    // unqualified queries.
    EXPECT_EQ(complete("en", std::nullopt, catalogue), (Texts{"EndFor", "EndIf", "EndSub", "EndWhile"}));
    // The library given as "TEXTwindow" still selects TextWindow; members come without the library
    // in front, and methods end with an opening parenthesis.
    EXPECT_EQ(complete("wr", std::string("TEXTwindow"), catalogue), (Texts{"Write(", "WriteLine("}));
    // A dotted prefix is split into library and member; this member's completion ends in " = "
    // rather than a parenthesis.
    EXPECT_EQ(complete("gamecontroller.controllerc", std::nullopt, catalogue),
              (Texts{"GameController.ControllerConnected = "}));
    EXPECT_EQ(complete("MATH.p", std::nullopt, catalogue), (Texts{"Math.Pi", "Math.Power("}));
    // No match gives an empty list, not an error.
    EXPECT_EQ(complete("zzz", std::nullopt, catalogue), Texts{});

    // An empty prefix with a library lists all of that library's members: 19 for TextWindow, led
    // by BackgroundColor.
    const Texts textWindow = complete("", std::string("textwindow"), catalogue);
    EXPECT_EQ(textWindow.size(), 19u);
    EXPECT_EQ(textWindow.front(), "BackgroundColor");
    // The order ignores case, checked with the same comparison the Unicode helper provides.
    EXPECT_TRUE(std::is_sorted(textWindow.begin(), textWindow.end(), [](const std::string& a, const std::string& b) {
        return BasicUnicode::caseInsensitiveCompare(a, b) < 0;
    }));

    // Without a library every entry and keyword is a candidate, each once.
    EXPECT_EQ(complete("", std::nullopt, catalogue).size(), 350u + 23u);
}

// Source routines are offered bare and only without a library; other statuses are offered
// qualified, and duplicates collapse.
TEST(CompletionQueryTests, SourceRoutinesKeywordsAndRepeats)
{
    const std::vector<BasicLibraryEntry> entries{
        entry("Tools", "Show", Status::source), // inserts "Show(" with no library in front
        entry("Tools", "Shout", Status::native),
        entry("Tools", "shine", Status::planned),
        entry("Other", "Show", Status::compiledButNotLoaded),
        entry("Other", "Show2", Status::native, "property"),
        entry("Else", "Where", Status::source),
        entry("If", "Then", Status::native),
        entry("Dup", "Go", Status::source),
        entry("Dup2", "Go", Status::source), // the same candidate "Go(" twice
    };
    // Only the source routine Show( matches "sh" bare; Shout, shine and the Other rows need a
    // qualified prefix.
    EXPECT_EQ(complete("sh", std::nullopt, entries), (Texts{"Show("}));
    // Under Tools the planned shine and native Shout appear but the source Show does not; case is
    // ignored in sorting, so shine precedes Shout.
    EXPECT_EQ(complete("tools.sh", std::nullopt, entries), (Texts{"Tools.shine(", "Tools.Shout("}));
    // The two Dup rows give one Go(, and the keyword Goto joins it.
    EXPECT_EQ(complete("go", std::nullopt, entries), (Texts{"Go(", "Goto"}));
    // Else and ElseIf are keywords; the Else library adds nothing, since its only row is the
    // source routine Where(.
    EXPECT_EQ(complete("el", std::nullopt, entries), (Texts{"Else", "ElseIf"}));
    // "i" gathers the keyword If, the native row If.Then( and the keyword Import.
    EXPECT_EQ(complete("i", std::nullopt, entries), (Texts{"If", "If.Then(", "Import"}));

    // With a library: no keywords and no source routines, even when they match.
    EXPECT_EQ(complete("sh", std::string("TOOLS"), entries), (Texts{"shine(", "Shout("}));
    // A compiledButNotLoaded row is offered under its library, and the property Show2 ends without
    // a parenthesis.
    EXPECT_EQ(complete("", std::string("other"), entries), (Texts{"Show(", "Show2"}));
    // A library made only of source routines yields nothing when named.
    EXPECT_EQ(complete("", std::string("Dup"), entries), Texts{});
    EXPECT_EQ(complete("", std::string("If"), entries), (Texts{"Then("}));
    // The library must match whole: "Oth" selects nothing.
    EXPECT_EQ(complete("", std::string("Oth"), entries), Texts{});

    // Spellings of one library that differ in case are one library; equal candidates come once.
    const std::vector<BasicLibraryEntry> spellings{entry("Math", "Abs"), entry("MATH", "Cube"), entry("math", "Abs")};
    // Abs comes once although two spellings of Math list it.
    EXPECT_EQ(complete("", std::string("Math"), spellings), (Texts{"Abs(", "Cube("}));
    // Without a library all three rows count as distinct candidates, plus the 23 keywords.
    EXPECT_EQ(complete("", std::nullopt, spellings).size(), 3u + 23u);
}

// Duplicates are found by qualified name ignoring case; the later one survives and the result is
// sorted.
TEST(CompletionQueryTests, DeduplicationKeepsTheLastOccurrenceAndSorts)
{
    BasicLibraryEntry first = entry("Math", "Abs");
    first.summary = "first";
    BasicLibraryEntry second = entry("math", "abs");
    second.summary = "second";
    const std::vector<BasicLibraryEntry> entries{entry("turtle", "Move"), first,  entry("Math", "cube"),
                                                 entry("Array", "Get"),   second, entry(" Math", "Abs")};
    const auto result = BasicIntelliSense::deduplicatedEntries(entries);
    ASSERT_EQ(result.size(), 5u);
    std::vector<std::string> names;
    for (const auto& e : result) names.push_back(e.qualifiedName());
    // The blank sorts " Math.Abs" first; the rest order by qualified name ignoring case.
    EXPECT_EQ(names, (Texts{" Math.Abs", "Array.Get", "math.abs", "Math.cube", "turtle.Move"}));
    // The surviving Abs is the later row, with summary "second" and lower-case spelling.
    EXPECT_EQ(result[2], second);
    EXPECT_TRUE(BasicIntelliSense::deduplicatedEntries({}).empty());
}

// A user row whose qualified name equals a built-in one, ignoring case, replaces it; a new name is
// appended at the end.
TEST(CompletionQueryTests, MergedEntriesLetTheUserReplaceBuiltInRows)
{
    BasicLibraryEntry replacement = entry("textwindow", "WRITE");
    replacement.summary = "Mine.";
    const auto merged = BasicIntelliSense::mergedEntries({replacement, entry("Zed", "Go")});
    // 350 built-in rows, minus TextWindow.Write, plus the two user rows, gives 351.
    EXPECT_EQ(merged.size(), 351u);
    EXPECT_EQ(std::count(merged.begin(), merged.end(), replacement), 1);
    // The built-in spelling is gone, not kept beside the replacement.
    for (const auto& e : merged) EXPECT_NE(e.qualifiedName(), "TextWindow.Write");
    EXPECT_EQ(merged.back().library, "Zed");
    EXPECT_EQ(BasicIntelliSense::mergedEntries({}).size(), 350u);
}

// Names are trimmed of blanks, tabs and line breaks, empty ones dropped, and later case variants
// dropped so the first spelling and order stay; case folding covers Ä too.
TEST(CompletionQueryTests, LibraryNamesAreTrimmedAndFirstSpellingWins)
{
    EXPECT_EQ(BasicIntelliSense::deduplicatedLibraryNames(
                  {" Math", "math", "   ", "Turtle ", "", "\nTURTLE\t", "Ärger", "ärger"}),
              (Texts{"Math", "Turtle", "Ärger"}));
    EXPECT_TRUE(BasicIntelliSense::deduplicatedLibraryNames({}).empty());
}

TEST(CompletionQueryTests, UserEntriesComeFromDictionaryFilesInNameOrder)
{
    // Builds a format version 1 dictionary with two entries of one library: the given name and
    // Second.
    const auto dictionary = [](const std::string& library, const std::string& name) {
        return R"({"formatVersion": 1, "name": "D", "version": "1", "entries": [{"library": ")" + library +
            R"(", "name": ")" + name + R"(", "signature": "x"}, {"library": ")" + library +
            R"(", "name": "Second", "signature": "x"}]})";
    };
    ModuleTestFolder folder;
    // A missing folder and an empty folder both give no entries rather than an error.
    EXPECT_TRUE(BasicIntelliSense::loadUserEntries(folder / "missing").empty());
    EXPECT_TRUE(BasicIntelliSense::loadUserEntries(folder.root()).empty());

    folder.write("b.sblibrary.json", dictionary("Bee", "One"));
    folder.write("A.sblibrary.json", dictionary("Ay", "One"));
    folder.write(".hidden.sblibrary.json", dictionary("Hidden", "One"));
    folder.write("C.SBLIBRARY.JSON", "not read");
    folder.write("notes.json", "not read");
    folder.write("nested/Z.sblibrary.json", "not read");
    const auto entries = BasicIntelliSense::loadUserEntries(folder.root());
    Texts names;
    for (const auto& e : entries) names.push_back(e.qualifiedName());
    // Files load in name order .hidden, A, b, each keeping its entry order; the upper-case
    // extension, the plain .json file and the file in a subfolder are never parsed.
    EXPECT_EQ(names, (Texts{"Hidden.One", "Hidden.Second", "Ay.One", "Ay.Second", "Bee.One", "Bee.Second"}));

    // One invalid dictionary fails the whole call with its own error.
    folder.write("c.sblibrary.json", R"({"formatVersion": 3, "name": "D", "version": "1", "entries": []})");
    // One version 3 dictionary makes the whole call throw BasicLibraryManifestError naming that
    // version; no partial list comes back.
    try {
        BasicIntelliSense::loadUserEntries(folder.root());
        ADD_FAILURE() << "expected a failure";
    } catch (const BasicLibraryManifestError& error) {
        EXPECT_EQ(error.errorDescription(), "Unsupported Didir Odizu library format version 3.");
    }

    // A path that is a file cannot be listed.
    EXPECT_THROW(BasicIntelliSense::loadUserEntries(folder / "notes.json"), std::filesystem::filesystem_error);
}

} // namespace
