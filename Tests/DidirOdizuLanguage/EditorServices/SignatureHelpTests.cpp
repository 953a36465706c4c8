/*
 * Checks signature help, which finds the innermost unfinished call before the caret and its active
 * argument, and the fixed snippet catalogue. Each case gives a text and a caret to signatureHelp
 * with a small catalogue; the result holds the matched entry, the zero-based active argument and
 * parameter names taken from the entry's signature, and looks up the active parameter's
 * description in the entry's summary. The snippet tests pin the catalogue's order, ids and text,
 * and check that concurrent first use sees one shared instance.
 */
#include "EditorServices/BasicEditorAssistance.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using Status = BasicLibraryExecutionStatus;

// Status defaults to native, which matters: qualified calls match only non-source entries, and
// bare calls only source ones.
BasicLibraryEntry method(std::string library, std::string name, std::string signature, std::string summary = "",
                         Status status = Status::native)
{
    return BasicLibraryEntry(std::move(library), std::move(name), std::move(signature), std::move(summary), "method",
                             std::nullopt, status);
}

// Built once in a function-local static; its order matters because the DrawLine row is picked by
// index 8 further down.
const std::vector<BasicLibraryEntry>& catalogue()
{
    // The DrawLine summary holds a lookalike line with a blank before the colon and a CRLF break,
    // and the WriteLine summary has indentation and trailing blanks, to test how descriptions are
    // found and trimmed.
    static const std::vector<BasicLibraryEntry> entries = {
        BasicLibraryEntry("GraphicsWindow", "Title", "Title", "", "property", std::nullopt, Status::native),
        method("TextWindow", "WriteLine", "WriteLine(data)", "Writes a line.\n  data: The text to write.  "),
        method("Shapes", "Move", "Move(shapeName, x, y)"),
        method("Math", "Max", "Max(number1, number2)"),
        method("Math", "Abs", "Abs(number)"),
        method("Math", "GetRandomNumber", "GetRandomNumber(maxNumber)  |  GetRandomNumber(min, max)"),
        method("Program", "End", "End"),
        method("Program", "Foo", "Foo()"),
        method("GraphicsWindow", "DrawLine", "DrawLine(x1 As Number, y1, x2, y2)",
               "Draws a line.\nx1 : not this one\nx1: The first x coordinate.\r\ny1: The first y coordinate."),
        method("Library", "Greet", "Greet(name)", "", Status::source),
        method("Stra\u00dfe", "Gr\u00fc\u00dfe", "Gr\u00fc\u00dfe(wer)"),
    };
    return entries;
}

struct HelpCase {
    const char* name;
    std::u16string text;
    BasicUTF16Offset caret; // -1: end of the text
    std::string expectedQualifiedName; // "" when no help is expected
    // Zero-based argument the caret sits in, counted by commas outside strings, comments and inner
    // calls.
    std::int64_t expectedIndex = 0;
};

TEST(SignatureHelpTest, FindsTheCallAndItsActiveArgument)
{
    // The innermost open call wins. A string runs across lines to the next quote, and a backslash
    // before a quote does not close it; a comment runs to LF only. The callee must touch the
    // parenthesis, only its last two non-empty dotted pieces count, the caret counts UTF-16 units,
    // and a caret past the end is clamped while a negative one gives nothing.
    const std::vector<HelpCase> cases = {
        {"first argument", u"TextWindow.WriteLine(", -1, "TextWindow.WriteLine", 0},
        {"letter case ignored", u"textwindow.writeline(", -1, "TextWindow.WriteLine", 0},
        {"second argument", u"Shapes.Move(shape, 10", -1, "Shapes.Move", 1},
        {"inner call closed", u"Math.Max(Math.Abs(-3), ", -1, "Math.Max", 1},
        {"inner call open", u"Math.Max(Math.Abs(-3, ", -1, "Math.Abs", 1},
        {"comma inside string not counted", u"TextWindow.WriteLine(\"a, b\", ", -1, "TextWindow.WriteLine", 1},
        {"escaped quote keeps string open", u"Shapes.Move(\"a\\\", b", -1, "Shapes.Move", 0},
        {"comment hides commas and parentheses", u"Shapes.Move(a ' , ( x\n, b", -1, "Shapes.Move", 1},
        {"comment ends only at LF", u"Shapes.Move(a ' , \r, b", -1, "Shapes.Move", 0},
        {"string left open swallows later calls", u"Shapes.Move(\"abc\nMath.Max(1, 2", -1, "Shapes.Move", 0},
        {"later quote closes the string", u"Shapes.Move(\"abc\n\", Math.Max(1, ", -1, "Math.Max", 1},
        {"finished call", u"Math.Max(1, 2)", -1, "", 0},
        {"line after finished call", u"Math.Max(1, 2)\nx = 1", -1, "", 0},
        {"open call on an earlier line", u"Math.Max(1,\n  2,\n  ", -1, "Math.Max", 2},
        {"empty callee", u"x = (a + b", -1, "", 0},
        {"blank before parenthesis", u"Math.Max (1", -1, "", 0},
        {"qualified through several pieces", u"A.Math.Max(1, ", -1, "Math.Max", 1},
        {"empty pieces dropped", u"Math..Max(", -1, "Math.Max", 0},
        {"unknown member", u"Math.Min(", -1, "", 0},
        {"property never matches", u"GraphicsWindow.Title(", -1, "", 0},
        {"source entry never matches a qualified call", u"Library.Greet(", -1, "", 0},
        {"bare call matches a source entry", u"greet(\"x\", ", -1, "Library.Greet", 1},
        {"bare call never matches a native entry", u"WriteLine(", -1, "", 0},
        {"caret clamped to the end", u"Math.Max(1, ", 1000, "Math.Max", 1},
        {"negative caret", u"Math.Max(1, ", -5, "", 0},
        {"caret inside the text", u"Math.Max(1, 2) + Math.Abs(3)", 12, "Math.Max", 1},
        {"non-ASCII callee", u"Stra\u00dfe.gr\u00fc\u00dfe(", -1, "Stra\u00dfe.Gr\u00fc\u00dfe", 0},
        {"emoji before the call counts two units", u"\"\U0001F600\" + Math.Max(1, 2)", 18, "Math.Max", 1},
    };
    for (const HelpCase& testCase : cases) {
        // The -1 sentinel is resolved here, so the negative caret case uses -5 to reach the
        // function with a negative value.
        const BasicUTF16Offset caret = testCase.caret == -1 ? BasicUTF16Offset(testCase.text.size()) : testCase.caret;
        const std::optional<BasicSignatureHelp> help =
            BasicEditorAssistance::signatureHelp(testCase.text, caret, catalogue());
        if (testCase.expectedQualifiedName.empty()) {
            // The streamed message is evaluated only when the check fails, that is when help
            // exists, so the dereference never meets an empty result.
            EXPECT_FALSE(help.has_value()) << testCase.name << ": " << help->entry.qualifiedName();
            continue;
        }
        // ASSERT ends the test on failure, so the lines below never dereference an empty result.
        ASSERT_TRUE(help.has_value()) << testCase.name;
        EXPECT_EQ(help->entry.qualifiedName(), testCase.expectedQualifiedName) << testCase.name;
        EXPECT_EQ(help->activeParameterIndex, testCase.expectedIndex) << testCase.name;
    }
}

// Both rows match ignoring case; the first in the vector wins and its own signature supplies the
// names.
TEST(SignatureHelpTest, FirstMatchingEntryInGivenOrderWins)
{
    std::vector<BasicLibraryEntry> entries = {method("math", "max", "max(a)"), method("Math", "Max", "Max(b, c)")};
    const auto help = BasicEditorAssistance::signatureHelp(u"Math.Max(", 9, entries);
    ASSERT_TRUE(help.has_value());
    EXPECT_EQ(help->entry, entries[0]);
    EXPECT_EQ(help->parameterNames, std::vector<std::string>{"a"});
}

TEST(SignatureHelpTest, ParameterNamesFromTheSignature)
{
    // Names come from the first signature before any "|" alternative, split at top-level commas,
    // trimmed, with empty pieces dropped; a piece keeps only its first word, nested parentheses
    // stay whole, and a signature without a proper parenthesis pair gives none.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"WriteLine(data)", {"data"}},
        {"GetRandomNumber(maxNumber)  |  GetRandomNumber(min, max)", {"maxNumber"}},
        {"f(a) | f(a, b)", {"a"}},
        {"Show", {}},
        {"Foo()", {}},
        {"Foo)(", {}},
        {"DrawLine(x1 As Number, y1,, \n y2 )", {"x1", "y1", "y2"}},
        {"Nested(a, f(b), c)", {"a", "f(b)", "c"}},
    };
    for (const auto& [signature, expected] : cases) {
        std::vector<BasicLibraryEntry> entries = {method("Lib", "Call", signature)};
        // Caret 9 is the end of "Lib.Call(".
        const auto help = BasicEditorAssistance::signatureHelp(u"Lib.Call(", 9, entries);
        ASSERT_TRUE(help.has_value()) << signature;
        EXPECT_EQ(help->parameterNames, expected) << signature;
    }
}

// The name is read from parameterNames by index; the description is the first summary line
// starting with that name directly followed by a colon, so "x1 : not this one" is passed over and
// the CR of the CRLF break is dropped.
TEST(SignatureHelpTest, ActiveParameterNameAndDescription)
{
    const BasicLibraryEntry drawLine = catalogue()[8];
    BasicSignatureHelp help{drawLine, 0, {"x1", "y1"}};
    EXPECT_EQ(help.activeParameterName(), "x1");
    EXPECT_EQ(help.activeParameterDescription(), "x1: The first x coordinate.");

    help.activeParameterIndex = 1;
    EXPECT_EQ(help.activeParameterDescription(), "y1: The first y coordinate.");

    // Past the two names there is no name, and the description is empty rather than an error.
    help.activeParameterIndex = 3;
    EXPECT_EQ(help.activeParameterName(), std::nullopt);
    EXPECT_EQ(help.activeParameterDescription(), "");

    help.activeParameterIndex = -1;
    EXPECT_EQ(help.activeParameterName(), std::nullopt);

    // The summary line is trimmed of blanks and tabs; the name is matched case-sensitively.
    const auto writeLine = BasicEditorAssistance::signatureHelp(u"TextWindow.WriteLine(", 21, catalogue());
    ASSERT_TRUE(writeLine.has_value());
    EXPECT_EQ(writeLine->activeParameterDescription(), "data: The text to write.");
    // "Data" does not match the summary's "data:", so the description is empty.
    BasicSignatureHelp upper{writeLine->entry, 0, {"Data"}};
    EXPECT_EQ(upper.activeParameterDescription(), "");
}

// Ten snippets in a fixed order; each id reads as a group and a title joined by a dot, and each
// has a summary and a source ending in a newline.
TEST(SnippetsTest, CatalogueInOrderWithUniqueIds)
{
    const std::vector<BasicCodeSnippet>& snippets = BasicEditorAssistance::snippets();
    const std::vector<std::string> expectedIds = {
        "Getting Started.Hello World",   "Language.For Loop",
        "Language.While Loop",           "Language.If / Else",
        "Language.Subroutine",           "Graphics.Graphics Window",
        "Graphics.Mouse Event Handlers", "Graphics.Keyboard Event Handlers",
        "Graphics.Image Sprite",         "Graphics.Animation",
    };
    ASSERT_EQ(snippets.size(), expectedIds.size());
    std::set<std::string> ids;
    // Collecting into an unordered_set needs hashing and equality for BasicCodeSnippet; a size
    // equal to the count means no two snippets compare equal.
    std::unordered_set<BasicCodeSnippet> distinct;
    for (std::size_t i = 0; i < snippets.size(); ++i) {
        EXPECT_EQ(snippets[i].id(), expectedIds[i]);
        EXPECT_FALSE(snippets[i].summary.empty());
        // ASSERT comes first because back() on an empty string is undefined.
        ASSERT_FALSE(snippets[i].source.empty());
        EXPECT_EQ(snippets[i].source.back(), '\n') << snippets[i].title;
        ids.insert(snippets[i].id());
        distinct.insert(snippets[i]);
    }
    EXPECT_EQ(ids.size(), snippets.size());
    EXPECT_EQ(distinct.size(), snippets.size());
    EXPECT_EQ(snippets[0].source, "TextWindow.WriteLine(\"Hello, world!\")\n");
    EXPECT_EQ(snippets[4].source,
              "Sub Greet(name)\n  TextWindow.WriteLine(\"Hello, \" + name)\nEndSub\n\nGreet(\"friend\")\n");
    EXPECT_EQ(snippets[4].summary, "Declare a reusable procedure.");
}

// Eight threads call snippets() at once, and every returned address must match, so the catalogue
// is built once and shared.
TEST(SnippetsTest, FirstUseFromSeveralThreadsSeesOneCatalogue)
{
    std::vector<const std::vector<BasicCodeSnippet>*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &BasicEditorAssistance::snippets(); });
    for (std::thread& thread : threads) thread.join();
    for (const auto* catalogue : seen) EXPECT_EQ(catalogue, seen[0]);
}

} // namespace
