// The imported module text a run flow puts in front of a program before it runs.
#include <gtest/gtest.h>

#include "ModuleTestFolder.hpp"
#include "Packages/BasicModuleError.hpp"
#include "Packages/BasicModuleLoader.hpp"

#include <string>

namespace {

// The default limit of 64 matches the module cap tested in CountsDistinctModulesAgainstTheLimit.
std::string importedText(const ModuleTestFolder& project, const std::string& program, int limit = 64)
{
    return BasicModuleLoader::importedSourceText(program, project.root(), limit);
}

} // namespace

TEST(ImportedSourceTextTests, CollectsModulesDepthFirstOnceEach)
{
    ModuleTestFolder project;
    project.write("Modules/Geometry.sb", "Import Shapes\n' geometry\n");
    project.write("Modules/Shapes.sb", "Import \"Geometry\"\n' shapes\n");
    project.write("Colours.sb", "' colours\nImport Shapes\n");

    // Mutual imports are each read once; a module imported twice stands where first met.
    EXPECT_EQ(importedText(project, "import Geometry\nImport Colours\n"),
              "Import Shapes\n' geometry\n\n\nImport \"Geometry\"\n' shapes\n\n\n' colours\nImport Shapes\n");
    // A quoted name with blanks around it finds the bare name's module.
    EXPECT_EQ(importedText(project, "  Import \"  Colours  \"  ' trailing comment\n"),
              "' colours\nImport Shapes\n\n\nImport \"Geometry\"\n' shapes\n\n\nImport Shapes\n' geometry\n");
}

TEST(ImportedSourceTextTests, OnlyImportsAtTheStartOfALineCount)
{
    ModuleTestFolder project;
    project.write("Geometry.sb", "' geometry");
    // Imports after a colon, inside a comment or inside a string are ignored. Missing modules and
    // non-.sb names are skipped silently and add no text.
    for (const char* program : {"x = 1 : Import Geometry\n", "' Import Geometry\n", "s = \"Import Geometry\"\n",
                                "TextWindow.WriteLine(1)\n", "Import Missing\nImport notes.txt\n"})
        EXPECT_EQ(importedText(project, program), "") << program;
    // Leading tabs and an upper-case keyword still count. A single module's text comes back
    // without any separator.
    EXPECT_EQ(importedText(project, "\tIMPORT Geometry\n"), "' geometry");
}

TEST(ImportedSourceTextTests, ErrorsOfResolvingAndReadingEndTheCall)
{
    ModuleTestFolder project;
    project.write("Blank.sb", "  \n\n");
    // A resolving or reading error is thrown out of the call instead of being skipped, unlike a
    // missing module.
    const std::pair<const char*, BasicModuleError::Kind> cases[] = {
        {"Import \"/etc/passwd\"\n", BasicModuleError::Kind::pathOutsideProject},
        {"Import \"../Outside\"\n", BasicModuleError::Kind::pathOutsideProject},
        {"Import Blank\n", BasicModuleError::Kind::invalidSource},
    };
    for (const auto& [program, kind] : cases) {
        try {
            importedText(project, program);
            ADD_FAILURE() << program;
        } catch (const BasicModuleError& error) {
            EXPECT_EQ(error.kind(), kind) << program;
        }
    }
}

TEST(ImportedSourceTextTests, CountsDistinctModulesAgainstTheLimit)
{
    ModuleTestFolder project;
    std::string program;
    for (int i = 0; i < 65; ++i) {
        project.write("Modules/M" + std::to_string(i) + ".sb", "' module " + std::to_string(i));
        // Every second line imports M0 again, so only distinct modules count toward the limit: the
        // 65th distinct module fails, not the 130th import line.
        program += "Import M" + std::to_string(i) + "\nImport M0\n";
    }
    // Keeps imports of M0 through M63, which is exactly 64 distinct modules.
    const std::string upTo64 = program.substr(0, program.find("Import M64"));
    EXPECT_NE(importedText(project, upTo64).find("' module 63"), std::string::npos);
    try {
        importedText(project, program);
        ADD_FAILURE() << "65 modules were accepted";
    } catch (const BasicModuleError& error) {
        EXPECT_EQ(error.kind(), BasicModuleError::Kind::tooManyModules);
    }
}
