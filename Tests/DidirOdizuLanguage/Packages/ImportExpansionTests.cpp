/*
 * Tests expandImports, which replaces each top-level Import in a parsed program with the imported
 * code. A project .sb module becomes a namespaced module node, while a .sblib library from the
 * library folder is spliced in flat. The fixture keeps the sets of included modules and packages
 * across calls, so a later unit of the same run skips anything already included. Error tests check
 * which file and position each failure is reported at, and which failures stay unplaced. The
 * 64-module limit is checked at its boundary.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "Core/BasicLanguageError.hpp"
#include "Core/BasicParser.hpp"
#include "Interpreter/BasicInterpreter.hpp"
#include "ModuleTestFolder.hpp"
#include "Packages/BasicModuleLoader.hpp"
#include "SyntaxDump.hpp"

namespace {

namespace fs = std::filesystem;

// A project folder and a source-library folder beside it; the two sets live as long as one run.
class ImportExpansionTests : public ::testing::Test {
protected:
    // The expanded unit as a syntax dump, or the error: "Name.sb:line:column: message" for a
    // language error, "unplaced: message" for any other.
    std::string expand(const std::string& source, const std::string& sourceName = "Main.sb")
    {
        // Both language errors and other exceptions become strings, so each test compares one
        // string whether expansion succeeded or failed.
        try {
            BasicStatementList statements = BasicParser::parseSource(source, BasicSourceName(sourceName));
            const BasicStatementList expanded = BasicInterpreter::expandImports(
                std::move(statements), project, project, libraries, importedPackages, importedModules, {});
            return syntax_dump::dump(expanded);
        } catch (const BasicLanguageError& error) {
            return error.token.location().display() + ": " + error.message;
        } catch (const std::exception& error) {
            return std::string("unplaced: ") + error.what();
        }
    }

    // Members initialise in declaration order, so tree must be declared before project and
    // libraries, which are built from it.
    ModuleTestFolder tree;
    fs::path project = tree.folder("project");
    // Optional, so a test can reset it to run with no library folder.
    std::optional<fs::path> libraries = tree.folder("libraries");
    // Hold resolved path strings, as the expectations below compare them with full paths under the
    // tree.
    std::set<std::string> importedPackages;
    std::set<std::string> importedModules;
};

TEST_F(ImportExpansionTests, AModuleBecomesANamespacedStatementWhereItsImportStood)
{
    // CRLF line endings in a module parse the same as LF.
    tree.write("project/Tools.sb", "t = 1\r\nSub Go\r\n  g = 2\r\nEndSub\r\n");
    // Modules are also found in the project's Modules subfolder.
    tree.write("project/Modules/Shapes.sb", "Import \"Tools\"\ns = 3\n");
    // Tools is nested inside Shapes, where Shapes first imports it, so the later top-level Import
    // Tools and the second Import "Shapes" add nothing. Quoted and bare names resolve alike.
    EXPECT_EQ(expand("a = 1\nImport \"Shapes\"\nImport Tools\nb = 2\nImport \"Shapes\""),
              "(set a 1) (module Shapes [(module Tools [(set t 1) (sub Go () [(set g 2)])]) (set s 3)]) (set b 2)");
    const std::set<std::string> modules{(tree / "project/Modules/Shapes.sb").string(),
                                        (tree / "project/Tools.sb").string()};
    EXPECT_EQ(importedModules, modules);

    // A later unit of the same run finds both modules already included.
    EXPECT_EQ(expand("Import \"Tools\"\nImport Shapes\nc = 4", "Second.sb"), "(set c 4)");
}

TEST_F(ImportExpansionTests, ALinkedModuleIsIncludedOnceUnderItsRealName)
{
    tree.write("project/Real.sb", "r = 1\n");
    tree.link("project/Alias.sb", tree / "project/Real.sb");
    // Both names resolve to the same file, so the second import is dropped and the module takes
    // the real file's name.
    EXPECT_EQ(expand("Import Alias\nImport Real"), "(module Real [(set r 1)])");
}

TEST_F(ImportExpansionTests, ImportsInsideBlocksAreLeftAlone)
{
    // Only top-level imports are expanded. Those inside If, Sub, For and While bodies stay as
    // import nodes with their positions, and none of them is resolved or checked, not even a path
    // outside the project.
    EXPECT_EQ(expand("If x Then\n  Import Nowhere\nEndIf\nSub S\n  Import \"/etc/passwd\"\nEndSub\n"
                     "For i = 1 To 2\n  Import Nowhere\nEndFor\nWhile x\n  Import Nowhere\nEndWhile"),
              "(if [x: (import \"Nowhere\" 2:10)]) (sub S () [(import \"/etc/passwd\" 5:23)]) "
              "(for i 1 2 [(import \"Nowhere\" 8:10)]) (while x [(import \"Nowhere\" 11:10)])");
}

TEST_F(ImportExpansionTests, ADiamondIsNoCycleAndTheSharedModuleStandsWhereFirstImported)
{
    tree.write("project/B.sb", "Import D\nb = 1\n");
    tree.write("project/C.sb", "Import D\nc = 1\n");
    tree.write("project/D.sb", "d = 1\n");
    // D appears once, inside B where it was first met. C's own import of D adds nothing and raises
    // no cycle error.
    EXPECT_EQ(expand("Import B\nImport C"), "(module B [(module D [(set d 1)]) (set b 1)]) (module C [(set c 1)])");
}

struct ErrorCase {
    const char* label;
    // Paths are relative to the tree; each case writes these files before it runs and removes them
    // afterwards.
    std::map<std::string, std::string> files; // relative to the tree
    const char* program;
    const char* expected;
};

TEST_F(ImportExpansionTests, ErrorsPointAtTheImportThatFailed)
{
    // One byte over the loader's limit, so it fails the size check.
    const std::string tooLarge(BasicModuleLoader::maximumSourceBytes + 1, 'x');
    // Cycle errors and syntax errors are placed inside the module or library where they occur.
    // Resolver, size and encoding errors from a nested module are placed at the Import in Main
    // that pulled it in. The same errors raised by the unit's own import are not language errors
    // and come out unplaced.
    const ErrorCase cases[] = {
        {"two modules importing each other",
         {{"project/A.sb", "a = 1\nImport \"B\""}, {"project/B.sb", "\n  Import A\n"}},
         "Import A",
         "B.sb:2:10: Circular module import detected for 'A.sb'."},
        {"a module importing itself",
         {{"project/Self.sb", "Import \"Self.sb\"\n"}},
         "x = 1\nImport Self",
         "Self.sb:1:17: Circular module import detected for 'Self.sb'."},
        {"a syntax error keeps its own position",
         {{"project/Bad.sb", "a = 1\r\nb = (\r\n"}},
         "Import Bad",
         "Bad.sb:2:6: Expected an expression, found 'newline'."},
        {"a module that is not UTF-8",
         {{"project/Latin.sb", "x = \"caf\xe9\"\n"}},
         "\n\nImport  \"Latin\"",
         "Main.sb:3:16: The BASIC module is empty or is not valid UTF-8 text."},
        {"an empty module",
         {{"project/Empty.sb", "\n \n"}},
         "Import Empty",
         "Main.sb:1:8: The BASIC module is empty or is not valid UTF-8 text."},
        {"a resolver error inside a module is placed at the Import that pulled it in",
         {{"project/Outer.sb", "Import \"../outside\"\n"}},
         "y = 1\nImport Outer",
         "Main.sb:2:8: Module imports must remain inside the current project folder."},
        {"a module over 2 MB imported by a module",
         {{"project/Outer.sb", "Import Big\n"}, {"project/Big.sb", tooLarge}},
         "Import Outer",
         "Main.sb:1:8: The BASIC module exceeds the 2 MB source limit."},
        {"a resolver error in the unit itself is left unplaced",
         {{"outside/Secret.sb", "x = 1\n"}},
         "Import \"../outside/Secret\"",
         "unplaced: Module imports must remain inside the current project folder."},
        {"a module linked from outside the project",
         {{"outside/Secret.sb", "x = 1\n"}},
         "Import Linked",
         "unplaced: Module imports must remain inside the current project folder."},
        {"an oversized module in the unit itself",
         {{"project/Big.sb", tooLarge}},
         "Import Big",
         "unplaced: The BASIC module exceeds the 2 MB source limit."},
        {"no module and no package",
         {},
         "Import \" Nope \"",
         "Main.sb:1:16: Invalid .sblib manifest: No enabled .sblib named 'Nope' was found in the source-library "
         "folder."},
        {"a library importing a module name resolves outside the project",
         {},
         "Import Uses",
         "Main.sb:1:8: Module imports must remain inside the current project folder."},
        {"two libraries importing each other",
         {},
         "Import \"Ping.Lib\"",
         "Pong.Lib:1:18: Circular source-library import detected for 'Ping.Lib'."},
        {"a syntax error in a library is placed in the library",
         {},
         "Import Broken",
         "Broken:2:8: Expected an expression, found 'newline'."},
    };
    // The link points at outside/Secret.sb, which exists only while a case writes it, so the link
    // resolves outside the project in that case.
    tree.link("project/Linked.sb", tree / "outside/Secret.sb");
    // Library errors are reported under the third argument, as the Pong.Lib and Broken cases show.
    tree.package("libraries/Uses.sblib", "Uses", "Uses", "Import Helper\n");
    tree.package("libraries/Ping.sblib", "Ping", "Ping.Lib", "Import \"Pong.Lib\"\n");
    tree.package("libraries/Pong.sblib", "Pong", "Pong.Lib", "Import \"Ping.Lib\"\n");
    tree.package("libraries/Broken.sblib", "Broken", "Broken", "x = 1\ny = 2 *\n");
    for (const ErrorCase& test : cases) {
        SCOPED_TRACE(test.label);
        for (const auto& [path, bytes] : test.files) tree.write(path, bytes);
        // Clearing the shared sets stops a module or library included by an earlier case from
        // being skipped here.
        importedModules.clear();
        importedPackages.clear();
        EXPECT_EQ(expand(test.program), test.expected);
        // Removing the files keeps them from changing how later cases resolve.
        for (const auto& [path, bytes] : test.files) fs::remove(tree / path);
    }
}

TEST_F(ImportExpansionTests, WithoutALibraryFolderAnUnknownNameDoesNotResolve)
{
    // With no library folder, an unknown name gets its own resolve error instead of the .sblib
    // manifest error.
    libraries.reset();
    EXPECT_EQ(expand("x = 1\nImport \" Nope \""),
              "Main.sb:2:16: Import ' Nope ' did not resolve to a project .sb module or an installed .sblib package.");
    try {
        BasicInterpreter::expandImports(BasicParser::parseSource("\n  Import Nope", BasicSourceName("Unit")), project,
                                        project, std::nullopt, importedPackages, importedModules, {});
        ADD_FAILURE() << "no error";
    } catch (const BasicLanguageError& error) {
        // The error's token is compared with one built from the name "Import", the position 2,10
        // and the unit's source name.
        EXPECT_EQ(error.token, BasicToken::identifier("Import", 2, 10, BasicSourceName("Unit")));
        // The execution context stays empty for an error raised during expansion.
        EXPECT_FALSE(error.executionContext);
    }
    // A dotted library namespace is never a module, even when a file of that name exists.
    tree.write("project/LD.Lib.sb", "x = 1\n");
    // A dotted name is not looked up as a module, so the existing file LD.Lib.sb is ignored.
    EXPECT_EQ(expand("Import \"LD.Lib\""),
              "Main.sb:1:16: Import 'LD.Lib' did not resolve to a project .sb module or an installed .sblib package.");
}

TEST_F(ImportExpansionTests, ALibraryIsSplicedInPlaceOnceAndMayImportOtherLibraries)
{
    // Geometry's own import of LD.Lib is spliced in before Geometry's statements.
    tree.package("libraries/Geometry.sblib", "Geometry", "Geo", "Import \"LD.Lib\"\ng = 1\nSub Geo_Area\nEndSub\n");
    tree.package("libraries/Legacy.sblib", "Legacy", "LD.Lib", "l = 1\n");
    tree.write("project/Shapes.sb", "Import geo\ns = 1\n");
    // A library is spliced in flat, with no module wrapper. Once included, it is skipped under
    // another of its names ("Geometry") and under a different case of its name ("geo" inside
    // Shapes).
    EXPECT_EQ(expand("a = 1\nImport Geo\nb = 2\nImport \"Geometry\"\nImport Shapes"),
              "(set a 1) (set l 1) (set g 1) (sub Geo_Area () []) (set b 2) (module Shapes [(set s 1)])");
    const std::set<std::string> packages{(tree / "libraries/Geometry.sblib").string(),
                                         (tree / "libraries/Legacy.sblib").string()};
    EXPECT_EQ(importedPackages, packages);

    // A module that imports a library not yet included takes the library's Subs as its own.
    importedPackages.clear();
    importedModules.clear();
    // With the sets cleared, the library is spliced inside the module that imports it first.
    EXPECT_EQ(expand("Import Shapes"), "(module Shapes [(set l 1) (set g 1) (sub Geo_Area () []) (set s 1)])");
}

TEST_F(ImportExpansionTests, TheSixtyFourthModuleIsAcceptedAndTheSixtyFifthFails)
{
    std::string program;
    for (int index = 1; index <= 65; ++index) {
        tree.write("project/Modules/M" + std::to_string(index) + ".sb", "x = 1\n");
        program += "Import M" + std::to_string(index) + "\n";
    }
    // The error is placed at the 65th Import, column 8, which is the first import past the limit.
    EXPECT_EQ(expand(program), "Main.sb:65:8: The project imports more than the 64-module safety limit.");

    importedModules.clear();
    // Drops the final import, leaving exactly 64.
    const std::string accepted = expand(program.substr(0, program.find("Import M65")));
    // A successful dump contains no source name, so finding "Main.sb" would mean an error was
    // returned.
    EXPECT_EQ(accepted.find("Main.sb"), std::string::npos) << accepted;
    EXPECT_EQ(importedModules.size(), 64u);
}

} // namespace
