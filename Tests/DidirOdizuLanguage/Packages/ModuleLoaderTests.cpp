/*
 * Tests how BasicModuleLoader turns an import name into a module file, and how it reads that
 * file's source. The fixture lays out, on disk, a project with modules at every place the resolver
 * looks, plus a folder, a text file, sources at and over the size limit, and symbolic links that
 * stay inside or lead outside. Each resolve case expects a found path relative to the tree,
 * nothing found, or the kind of the BasicModuleError thrown. The reading tests compare the
 * returned bytes exactly and check each error kind together with its user-facing description.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "Foundation/BasicPlatformError.hpp"
#include "ModuleTestFolder.hpp"
#include "Packages/BasicModuleError.hpp"
#include "Packages/BasicModuleLoader.hpp"

namespace {

namespace fs = std::filesystem;
using Kind = BasicModuleError::Kind;

// One byte over maximumSourceBytes; it is shared by the resolve and read tests.
const std::string tooLarge(BasicModuleLoader::maximumSourceBytes + 1, 'x');

// A project with modules in every place the resolver looks, and an "outside" folder beside it.
class ModuleLoaderTests : public ::testing::Test {
protected:
    // Link.sb has an .sb name but points at notes.txt, so the extension of the link's target must
    // be the one checked. Escape.sb and linkdir lead outside the project, while Alias.sb and
    // projectLink stay inside.
    void SetUp() override
    {
        tree.write("project/Tools.sb", "x = 1\n");
        tree.write("project/Upper.SB", "x = 1\n");
        tree.write("project/LD.Lib.sb", "x = 1\n");
        tree.write("project/sub/Helper.sb", "x = 1\n");
        tree.write("project/sub/Modules/Local.sb", "x = 1\n");
        tree.write("project/Modules/Local.sb", "x = 1\n");
        tree.write("project/Modules/Shared.sb", "x = 1\n");
        tree.write("project/Modules/deep/Inner.sb", "x = 1\n");
        tree.folder("project/Folder.sb");
        tree.write("project/notes.txt", "x = 1\n");
        tree.link("project/Link.sb", tree / "project/notes.txt");
        tree.write("project/Big.sb", tooLarge);
        // maximumSourceBytes - 5 spaces plus the five bytes of "x = 1" gives a file of exactly the
        // limit.
        tree.write("project/Exact.sb", std::string(BasicModuleLoader::maximumSourceBytes - 5, ' ') + "x = 1");
        tree.write("outside/Secret.sb", "x = 1\n");
        tree.link("project/Escape.sb", tree / "outside/Secret.sb");
        tree.link("project/linkdir", tree / "outside");
        tree.link("project/Alias.sb", tree / "project/sub/Helper.sb");
        tree.link("projectLink", tree / "project");
    }

    ModuleTestFolder tree;
};

// The path found, "nothing", or the error kind as a number.
using Outcome = std::variant<std::string, std::nullopt_t, Kind>;

struct ResolveCase {
    const char* label;
    const char* importer; // relative to the tree
    const char* name;
    Outcome expected; // a path relative to the tree
};

// The cases show the lookup order: the importer's own Modules folder, then the project's Modules
// folder, then the project folder. A name containing a slash is looked up only relative to the
// importer. "../Nope" shows that a path is refused for leaving the project even when its target
// does not exist.
TEST_F(ModuleLoaderTests, ResolvesNamesInOrderAndKeepsThemInsideTheProject)
{
    const ResolveCase cases[] = {
        {"plain name", "project", "Tools", "project/Tools.sb"},
        {"trimmed name", "project", " \t Tools \r\n", "project/Tools.sb"},
        {"with extension", "project", "Tools.sb", "project/Tools.sb"},
        {"extension in any case", "project", "Upper.SB", "project/Upper.SB"},
        {"names are case-sensitive paths", "project", "tools", std::nullopt},
        {"relative path", "project", "sub/Helper", "project/sub/Helper.sb"},
        {"importer's Modules first", "project/sub", "Local", "project/sub/Modules/Local.sb"},
        {"project Modules", "project", "Local", "project/Modules/Local.sb"},
        {"project Modules from a sub-folder", "project/sub", "Shared", "project/Modules/Shared.sb"},
        {"project folder from a sub-folder", "project/sub", "Tools", "project/Tools.sb"},
        {"parent inside the project", "project/sub", "../Tools", "project/Tools.sb"},
        {"no Modules lookup with a slash", "project", "deep/Inner", std::nullopt},
        {"other extension is no module", "project", "LD.Lib", std::nullopt},
        {"folder is no module", "project", "Folder", std::nullopt},
        {"missing", "project", "Missing", std::nullopt},
        {"link inside the project", "project", "Alias", "project/sub/Helper.sb"},
        {"exactly the size limit", "project", "Exact", "project/Exact.sb"},
        {"empty", "project", "", Kind::invalidName},
        {"blank", "project", " \n\t", Kind::invalidName},
        {"absolute", "project", "/etc/passwd", Kind::pathOutsideProject},
        {"backslash", "project", "sub\\Helper", Kind::pathOutsideProject},
        {"existing file above the project", "project", "../outside/Secret", Kind::pathOutsideProject},
        {"missing file above the project", "project", "../Nope", Kind::pathOutsideProject},
        {"link to a file outside", "project", "Escape", Kind::pathOutsideProject},
        {"link to a folder outside", "project", "linkdir/Secret", Kind::pathOutsideProject},
        {"importer outside the project", "outside", "Tools", Kind::pathOutsideProject},
        {"link to a text file", "project", "Link", Kind::invalidExtension},
        {"over the size limit", "project", "Big", Kind::sourceTooLarge},
    };
    for (const ResolveCase& test : cases) {
        SCOPED_TRACE(test.label);
        // The value stays nullopt when resolve returns an empty optional. A found path is made
        // relative to the tree root so it can be compared with the tree-relative expectations.
        Outcome actual = std::nullopt;
        try {
            if (auto found = BasicModuleLoader::resolve(test.name, tree / test.importer, tree / "project"))
                actual = fs::relative(*found, tree.root()).string();
        } catch (const BasicModuleError& error) {
            actual = error.kind();
        }
        if (const auto* path = std::get_if<std::string>(&test.expected)) {
            // ASSERT inside the loop ends the whole test at the first mismatch of outcome type, so
            // later cases are not run.
            ASSERT_TRUE(std::holds_alternative<std::string>(actual));
            EXPECT_EQ(std::get<std::string>(actual), *path);
        } else if (const auto* kind = std::get_if<Kind>(&test.expected)) {
            ASSERT_TRUE(std::holds_alternative<Kind>(actual));
            // The description is streamed so a failure shows the sentence of the expected kind.
            EXPECT_EQ(std::get<Kind>(actual), *kind) << BasicModuleError::description(*kind);
        } else {
            EXPECT_TRUE(std::holds_alternative<std::nullopt_t>(actual));
        }
    }
}

// resolve returns the real path, so naming the project through projectLink still yields the path
// under "project".
TEST_F(ModuleLoaderTests, ResolvesThroughALinkedProjectFolderToTheRealPath)
{
    const auto found = BasicModuleLoader::resolve("Tools", tree / "projectLink", tree / "projectLink");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, tree / "project/Tools.sb");

    // The same folder named with "." and ".." and a trailing separator.
    const auto again = BasicModuleLoader::resolve("Tools", tree / "project/sub/../.", tree / "project/./");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, tree / "project/Tools.sb");
}

struct ReadCase {
    const char* label;
    std::string bytes;
    std::optional<Kind> error;
};

// The exact-limit case is maximumSourceBytes - 1 spaces plus one "x". Text that is empty, blank,
// invalid UTF-8 or truncated UTF-8 fails as invalidSource, and what() must equal description().
TEST_F(ModuleLoaderTests, ReadsSourceUntrimmedAndRejectsBadText)
{
    const ReadCase cases[] = {
        {"untrimmed text", "\n  x = 1  \r\n", std::nullopt},
        {"exactly the limit", std::string(BasicModuleLoader::maximumSourceBytes - 1, ' ') + "x", std::nullopt},
        {"empty", "", Kind::invalidSource},
        {"blank", " \r\n\t\n", Kind::invalidSource},
        {"invalid UTF-8", "x = \"\xff\xfe\"\n", Kind::invalidSource},
        {"truncated UTF-8", "x = \"\xc3\"\n", Kind::invalidSource},
        {"too large", tooLarge, Kind::sourceTooLarge},
    };
    for (const ReadCase& test : cases) {
        SCOPED_TRACE(test.label);
        // Every case overwrites the same Read.sb, so each read sees only that case's bytes.
        const fs::path path = tree.write("project/Read.sb", test.bytes);
        if (!test.error) {
            EXPECT_EQ(BasicModuleLoader::readSource(path), test.bytes);
            continue;
        }
        try {
            BasicModuleLoader::readSource(path);
            ADD_FAILURE() << "no error";
        } catch (const BasicModuleError& error) {
            EXPECT_EQ(error.kind(), *test.error);
            EXPECT_EQ(error.what(), BasicModuleError::description(*test.error));
        }
    }
}

// A missing file gives a BasicPlatformError rather than a BasicModuleError, carrying ENOENT and
// naming the file in its message.
TEST_F(ModuleLoaderTests, ReadingAMissingFileReportsThePlatformError)
{
    try {
        BasicModuleLoader::readSource(tree / "project/Gone.sb");
        ADD_FAILURE() << "no error";
    } catch (const BasicPlatformError& error) {
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_NE(std::string(error.what()).find("Gone.sb"), std::string::npos) << error.what();
    }
}

TEST(ModuleErrorTests, DescriptionsAreTheUserFacingSentences)
{
    const std::pair<Kind, const char*> cases[] = {
        {Kind::invalidName, "Import requires a non-empty module name."},
        {Kind::pathOutsideProject, "Module imports must remain inside the current project folder."},
        {Kind::invalidExtension, "BASIC modules must use the .sb extension."},
        {Kind::sourceTooLarge, "The BASIC module exceeds the 2 MB source limit."},
        {Kind::invalidSource, "The BASIC module is empty or is not valid UTF-8 text."},
        {Kind::tooManyModules, "The project imports more than the 64-module safety limit."},
    };
    // what() must match the sentences word for word, limits included.
    for (const auto& [kind, text] : cases) EXPECT_STREQ(BasicModuleError(kind).what(), text);
}

} // namespace
