// Packing a program's folder into a share archive and installing downloaded shares.
#include "Sharing/SharingTestSupport.hpp"

#include "Foundation/BasicTemporaryFolder.hpp"
#include "Registry/ORVRegistryClient/ORVRegistryError.hpp"
#include "Sharing/BasicProjectArchive.hpp"
#include "Sharing/BasicProjectArchiveError.hpp"
#include "Sharing/BasicProjectManifest.hpp"

#include <sys/stat.h>

#include <set>

namespace fs = std::filesystem;
using namespace SharingTesting;

namespace {

// The exact messages hydrate throws for a refused archive and for contents over the size or item
// limit; the tests compare whole strings, so any change of wording fails them.
const std::string invalidText = "The shared project archive is invalid or contains unsafe paths.";
const std::string tooLargeText = "The shared project expands beyond the 50 MB safety limit.";
// Default manifest for projectZip, naming Main.sb in format 1; AllowsExactly50MBOfFiles subtracts
// its byte length from the limit, so its exact size matters there.
const std::string mainManifest = R"({"entryPoint": "Main.sb", "format": 1, "title": "Main"})";

// Keeps only the entry names of a readZip result so whole listings compare without contents; the
// map's keys are already unique and sorted.
std::set<std::string> names(const std::map<std::string, std::string>& entries)
{
    std::set<std::string> result;
    for (const auto& [name, bytes] : entries) result.insert(name);
    return result;
}

// A project archive with the manifest, Main.sb and the extra entries.
std::string projectZip(std::vector<ZipEntry> extra = {}, const std::string& manifest = mainManifest)
{
    // The manifest and Main.sb come first, then the extras in the caller's order, all under the
    // one top folder Project; N extras give N + 2 entries, and no separate entry is made for the
    // Project folder itself.
    std::vector<ZipEntry> entries{{"Project/.orv-project.json", manifest},
                                  {"Project/Main.sb", "TextWindow.WriteLine(1)\n"}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    return makeZip(entries);
}

// Sets an environment variable for one scope.
class ScopedEnvironment {
public:
    // The earlier value, if any, is saved before setenv replaces it (third argument 1); name_
    // keeps the caller's pointer, so the name must outlive this object, as string literals do.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // Puts back the saved value, or removes the variable when none was set before, so the override
    // ends with the scope.
    ~ScopedEnvironment()
    {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// Names in the private temporary folder that begin with the prefix; tests read it to prove that
// packing (ORVShare-) and hydrating (ORV-Downloaded-) left no working folder behind.
std::vector<std::string> workingFolders(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& item : fs::directory_iterator(BasicTemporaryFolder::privateFolder()))
        if (item.path().filename().string().starts_with(prefix)) found.push_back(item.path().filename());
    return found;
}

} // namespace

// Dot files and dot folders are left out, a top-level DerivedData keeps only its folder entry
// while a nested one keeps its contents, both symbolic links are dropped, and Main.sb carries the
// editor text rather than the saved file.
TEST(ProjectArchivePacking, CopiesTheVisibleProjectWithTheEditorTextAndAManifest)
{
    TemporaryTree tree;
    const fs::path program = tree.write("Game/Main.sb", "saved text\n");
    tree.write("Game/Src/Levels/one.txt", "level");
    tree.write("Game/Library.sb", "Sub Helper\nEndSub\n");
    tree.write("Game/.secret", "password");
    tree.write("Game/.git/config", "[core]");
    tree.write("Game/.build/out.o", "object");
    tree.write("Game/DerivedData/cache.bin", "derived");
    tree.write("Game/Sub/DerivedData/x.sb", "kept");
    fs::create_symlink("/etc/passwd", tree / "Game/passwd-link");
    fs::create_directory_symlink(tree / "Game/Src", tree / "Game/src-link");

    // makeArchive takes the program file's path and the editor's current text and returns ZIP
    // bytes, read back here into name → contents.
    const auto entries = readZip(BasicProjectArchive::makeArchive(program, "editor text\n"));

    EXPECT_EQ(
        names(entries),
        (std::set<std::string>{"Project/", "Project/.orv-project.json", "Project/DerivedData/", "Project/Library.sb",
                               "Project/Main.sb", "Project/Src/", "Project/Src/Levels/", "Project/Src/Levels/one.txt",
                               "Project/Sub/", "Project/Sub/DerivedData/", "Project/Sub/DerivedData/x.sb"}));
    EXPECT_EQ(entries.at("Project/Main.sb"), "editor text\n");
    EXPECT_EQ(entries.at("Project/Sub/DerivedData/x.sb"), "kept");
    const BasicProjectManifest manifest = BasicProjectManifest::decode(entries.at("Project/.orv-project.json"));
    EXPECT_EQ(manifest.entryPoint, "Main.sb");
    EXPECT_EQ(manifest.format, 1);
    EXPECT_EQ(manifest.title, "Main");
    // Checks the manifest's exact bytes: two-space indentation, keys in this order and a final
    // newline, beyond what decoding alone would show.
    EXPECT_EQ(entries.at("Project/.orv-project.json"),
              "{\n  \"entryPoint\": \"Main.sb\",\n  \"format\": 1,\n  \"title\": \"Main\"\n}\n");
    EXPECT_TRUE(workingFolders("ORVShare-").empty());
}

// Space Game.sb does not exist on disk, only its folder; the archive still gets the file from the
// editor text, and the title is the file name without .sb.
TEST(ProjectArchivePacking, TitleIsTheFileNameAndAMissingSavedFileIsWrittenFromTheEditor)
{
    TemporaryTree tree;
    fs::create_directories(tree / "Space");
    const auto entries =
        readZip(BasicProjectArchive::makeArchive(tree / "Space/Space Game.sb", "GraphicsWindow.Show()"));
    EXPECT_EQ(entries.at("Project/Space Game.sb"), "GraphicsWindow.Show()");
    EXPECT_EQ(BasicProjectManifest::decode(entries.at("Project/.orv-project.json")).title, "Space Game");
}

TEST(ProjectArchivePacking, AFailureLeavesNoWorkingFolder)
{
    TemporaryTree tree;
    const fs::path program = tree.write("Broken/Main.sb", "x");
    // A named pipe is no regular file, so copying it fails; the error must name the pipe's full
    // path, and the working folder must still be removed.
    ASSERT_EQ(::mkfifo((tree / "Broken/pipe").c_str(), 0600), 0);
    const std::string message = failure([&] { BasicProjectArchive::makeArchive(program, "x"); });
    EXPECT_TRUE(message.starts_with("Could not copy the file '" + (tree / "Broken/pipe").string() + "'")) << message;
    EXPECT_TRUE(workingFolders("ORVShare-").empty());
}

TEST(ProjectArchiveHydration, InstallsAPackedProjectUnderItsCodeAndReplacesAnEarlierOne)
{
    TemporaryTree tree;
    tree.write("First/Old.sb", "old");
    tree.write("First/Main.sb", "old main");
    const fs::path program = tree.write("Second/Main.sb", "saved");
    tree.write("Second/Src/data.txt", "1 2 3");

    // A first install under ABC234; the second install under the same code must replace it, so
    // Old.sb, present only in the first, must be gone afterwards.
    BasicProjectArchive::hydrate(BasicProjectArchive::makeArchive(tree / "First/Main.sb", "old main"), "ABC234");
    const BasicHydratedProject project =
        BasicProjectArchive::hydrate(BasicProjectArchive::makeArchive(program, "edited"), "ABC234");

    const fs::path installed = BasicProjectArchive::installedProjectFolder("ABC234");
    // The installed folder is XDG_DATA_HOME/Orvanta/SharedProjects/<code>; these tests rely on
    // XDG_DATA_HOME being set in their environment.
    EXPECT_EQ(installed, fs::path(std::getenv("XDG_DATA_HOME")) / "Orvanta/SharedProjects/ABC234");
    EXPECT_EQ(project.entryPoint, installed / "Main.sb");
    EXPECT_EQ(project.title, "Main");
    // .orv-project.json, Main.sb, Src, Src/data.txt
    EXPECT_EQ(project.fileCount, 4);
    EXPECT_EQ(readFile(project.entryPoint), "edited");
    EXPECT_EQ(readFile(installed / "Src/data.txt"), "1 2 3");
    EXPECT_FALSE(fs::exists(installed / "Old.sb"));
    // Hydration works in ORV-Downloaded- folders, which must all be gone once it returns.
    EXPECT_TRUE(workingFolders("ORV-Downloaded-").empty());
}

TEST(ProjectArchiveHydration, InstallsAcrossFileSystems)
{
    // The private temporary folder usually lies on a memory file system, the data folder on disk.
    const fs::path memory = "/dev/shm";
    // Equal st_dev values mean /dev/shm and the data folder share one file system, so the test
    // would prove nothing and is skipped; it is also skipped when either stat fails.
    struct stat memoryStat { };
    struct stat dataStat { };
    if (::stat(memory.c_str(), &memoryStat) != 0 || ::stat(std::getenv("XDG_DATA_HOME"), &dataStat) != 0 ||
        memoryStat.st_dev == dataStat.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    TemporaryTree source;
    const fs::path program = source.write("Game/Main.sb", "saved");
    source.write("Game/Levels/one.txt", "level one");
    const std::string archive = BasicProjectArchive::makeArchive(program, "edited");

    // The tree on /dev/shm becomes XDG_RUNTIME_DIR, putting the working folder on another file
    // system than the installed folder; left is read inside the scope because workingFolders looks
    // up the private folder while the override is still in place.
    TemporaryTree runtime(memory);
    BasicHydratedProject project;
    std::vector<std::string> left;
    {
        const ScopedEnvironment override("XDG_RUNTIME_DIR", runtime.root().string());
        project = BasicProjectArchive::hydrate(archive, "MEMRY2");
        left = workingFolders("ORV-Downloaded-");
    }

    EXPECT_EQ(readFile(project.entryPoint), "edited");
    EXPECT_EQ(readFile(BasicProjectArchive::installedProjectFolder("MEMRY2") / "Levels/one.txt"), "level one");
    // Four items: the manifest, Main.sb, the Levels folder and Levels/one.txt.
    EXPECT_EQ(project.fileCount, 4);
    EXPECT_TRUE(left.empty());
}

TEST(ProjectArchiveHydration, ChecksEveryEntryName)
{
    const struct {
        std::string name;
        bool passes;
    } cases[] = {
        {"/etc/x", false},         {"Project/../x.sb", false}, {"Project/./x.sb", false},
        {"Project\\x.sb", false},  {"Project/sub\\x", false},  {"..", false},
        {"Project/a..b.sb", true}, {"Project/...sb", true},    {"Project//Doubled.sb", true},
    };
    // Each name is added to a valid project; an accepted one gives 3 items (manifest, Main.sb, the
    // extra). A leading slash, a whole "." or ".." part, or any backslash is refused, while dots
    // inside a part and a doubled slash pass.
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        const std::string archive = projectZip({{example.name, "x"}});
        if (example.passes)
            EXPECT_EQ(BasicProjectArchive::hydrate(archive, "NAMES2").fileCount, 3);
        else
            EXPECT_EQ(failure([&] { BasicProjectArchive::hydrate(archive, "NAMES2"); }), invalidText);
    }
}

TEST(ProjectArchiveHydration, ListingHoldsOneTo512Entries)
{
    std::vector<ZipEntry> extra;
    // 510 extras plus the manifest and Main.sb make 512 entries, the most accepted; one more gives
    // 513 and is refused, as are an archive with no entries and bytes that are no ZIP at all.
    for (int i = 0; i < 510; ++i) extra.push_back({"Project/f" + std::to_string(i) + ".txt", ""});
    EXPECT_EQ(BasicProjectArchive::hydrate(projectZip(extra), "LXST22").fileCount, 512);
    extra.push_back({"Project/one-more.txt", ""});
    EXPECT_EQ(failure([&] { BasicProjectArchive::hydrate(projectZip(extra), "LXST22"); }), invalidText);
    EXPECT_EQ(failure([&] { BasicProjectArchive::hydrate(makeZip({}), "LXST22"); }), invalidText);
    EXPECT_EQ(failure([&] { BasicProjectArchive::hydrate("not a zip at all", "LXST22"); }), invalidText);
    // The 513 entries were refused before anything was installed: the first project stays.
    EXPECT_TRUE(fs::exists(BasicProjectArchive::installedProjectFolder("LXST22") / "f509.txt"));
}

TEST(ProjectArchiveHydration, APackedProjectOfMoreThan512EntriesIsRefused)
{
    // Packing sets no limit; the listing check of the download does.
    TemporaryTree tree;
    const fs::path program = tree.write("Big/Main.sb", "x");
    // 600 files plus Main.sb, the manifest and the Project/ folder entry make 603 entries, so
    // packing is shown to keep all of them.
    for (int i = 0; i < 600; ++i) tree.write("Big/f" + std::to_string(i) + ".txt", "");
    const std::string archive = BasicProjectArchive::makeArchive(program, "x");
    EXPECT_EQ(readZip(archive).size(), 603u);
    EXPECT_EQ(failure([&] { BasicProjectArchive::hydrate(archive, "BXG622"); }), invalidText);
    // The refusal comes before anything is written, so no folder exists for this code.
    EXPECT_FALSE(fs::exists(BasicProjectArchive::installedProjectFolder("BXG622")));
}

TEST(ProjectArchiveHydration, ChecksTheManifest)
{
    const struct {
        std::string manifest;
        std::string expected; // empty: accepted
    } cases[] = {
        {R"({"entryPoint": "Main.sb", "format": 2, "title": "Main"})", invalidText},
        {R"({"entryPoint": "../x.sb", "format": 1, "title": "Main"})", invalidText},
        {R"({"entryPoint": "Sub/../../x.sb", "format": 1, "title": "Main"})", invalidText},
        {R"({"entryPoint": "/Main.sb", "format": 1, "title": "Main"})", invalidText},
        {R"({"entryPoint": "Sub\\Main.sb", "format": 1, "title": "Main"})", invalidText},
        {R"({"entryPoint": "Missing.sb", "format": 1, "title": "Main"})", invalidText},
        {R"({"entryPoint": ".", "format": 1, "title": "Main"})", invalidText},
        {R"({"entryPoint": "Main.sb", "format": 1})",
         "The shared project's manifest could not be read: the key 'title' is missing."},
        {R"({"entryPoint": "Main.sb", "format": "1", "title": "Main"})",
         "The shared project's manifest could not be read: 'format' is not a whole number."},
        {"{", "The shared project's manifest could not be read: it is not valid JSON."},
        {R"({"entryPoint": "./Main.sb", "format": 1, "title": "Shown", "extra": true})", ""},
    };
    // Format must be 1, and entryPoint must be relative, use forward slashes, stay inside the
    // project, name an existing file and not be "."; the last case shows "./Main.sb" resolving to
    // Main.sb, an unknown key being ignored and the title coming from the manifest.
    for (const auto& example : cases) {
        SCOPED_TRACE(example.manifest);
        const std::string archive = projectZip({}, example.manifest);
        if (example.expected.empty()) {
            const BasicHydratedProject project = BasicProjectArchive::hydrate(archive, "MANFST");
            EXPECT_EQ(project.entryPoint, BasicProjectArchive::installedProjectFolder("MANFST") / "Main.sb");
            EXPECT_EQ(project.title, "Shown");
        } else {
            EXPECT_EQ(failure([&] { BasicProjectArchive::hydrate(archive, "MANFST"); }), example.expected);
        }
    }
}

TEST(ProjectArchiveHydration, FindsTheProjectFolderByItsManifestAndLeavesSiblingsBehind)
{
    // The folder holding the manifest is the project whatever its name, and sibling folders such
    // as Notes are not installed; an archive with no manifest anywhere is refused.
    const std::string archive = makeZip(
        {{"Notes/readme.txt", "not the project"}, {"Shared/.orv-project.json", mainManifest}, {"Shared/Main.sb", "x"}});
    const BasicHydratedProject project = BasicProjectArchive::hydrate(archive, "SXBLNG");
    const fs::path installed = BasicProjectArchive::installedProjectFolder("SXBLNG");
    EXPECT_EQ(project.entryPoint, installed / "Main.sb");
    EXPECT_FALSE(fs::exists(installed / "readme.txt"));
    EXPECT_EQ(failure([&] { BasicProjectArchive::hydrate(makeZip({{"Loose/Main.sb", "x"}}), "SXBLNG"); }), invalidText);
}

TEST(ProjectArchiveHydration, RefusesLinksWithoutTouchingTheInstalledProject)
{
    // An earlier install under the same code must survive the refused link archive; symlink_status
    // is used so even a link whose target is missing would count as present.
    BasicProjectArchive::hydrate(projectZip(), "LNKED2");
    const std::string archive = projectZip({{"Project/escape", "/etc/passwd", true}});
    EXPECT_EQ(failure([&] { BasicProjectArchive::hydrate(archive, "LNKED2"); }), invalidText);
    const fs::path installed = BasicProjectArchive::installedProjectFolder("LNKED2");
    EXPECT_TRUE(fs::exists(installed / "Main.sb"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(installed / "escape")));
}

TEST(ProjectArchiveHydration, CountsFilesAndFoldersUpTo512Items)
{
    // 509 files and one file in a folder that has no entry of its own: 511 entries, 512 items.
    std::vector<ZipEntry> extra;
    // 508 files plus Sub/inner.txt, the manifest and Main.sb make 511 entries; the implied Sub
    // folder makes 512 items. One more file passes the 512-entry listing check but exceeds 512
    // items, so it fails with tooLargeText, not invalidText.
    for (int i = 0; i < 508; ++i) extra.push_back({"Project/f" + std::to_string(i) + ".txt", ""});
    extra.push_back({"Project/Sub/inner.txt", ""});
    EXPECT_EQ(BasicProjectArchive::hydrate(projectZip(extra), "XTEMS2").fileCount, 512);
    extra.push_back({"Project/one-more.txt", ""});
    EXPECT_EQ(failure([&] { BasicProjectArchive::hydrate(projectZip(extra), "XTEMS2"); }), tooLargeText);
}

TEST(ProjectArchiveHydration, AllowsExactly50MBOfFiles)
{
    const std::string main = "TextWindow.WriteLine(1)\n";
    // The manifest, Main.sb and big.bin add up to exactly maximumExtractedBytes and are accepted;
    // one more zero byte pushes the total over the limit.
    const std::size_t rest = BasicProjectArchive::maximumExtractedBytes - mainManifest.size() - main.size();
    std::string big(rest, '\0');
    EXPECT_EQ(BasicProjectArchive::hydrate(projectZip({{"Project/big.bin", big}}), "BYTES2").fileCount, 3);
    EXPECT_EQ(fs::file_size(BasicProjectArchive::installedProjectFolder("BYTES2") / "big.bin"), rest);
    big.push_back('\0');
    EXPECT_EQ(failure([&] {
                  BasicProjectArchive::hydrate(projectZip({{"Project/big.bin", big}}), "BYTES2");
              }),
              tooLargeText);
}

TEST(ProjectArchiveHydration, RefusesACodeThatIsNoShareCode)
{
    // Path escapes, lowercase letters, five or seven characters and a slash are all refused by
    // both hydrate and hydrateLegacy, and nothing is created under XDG_DATA_HOME.
    for (const char* code : {"../../x", "abc234", "ABC23", "ABC2345", "ABC/34"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(failure([&] { BasicProjectArchive::hydrate(projectZip(), code); }),
                  "Enter a valid six-character share code.");
        EXPECT_EQ(failure([&] { BasicProjectArchive::hydrateLegacy("x", "t", code); }),
                  "Enter a valid six-character share code.");
    }
    EXPECT_FALSE(fs::exists(fs::path(std::getenv("XDG_DATA_HOME")) / "x"));
}

TEST(ProjectArchiveLegacy, WritesTheProgramUnderAFileNameMadeFromItsTitle)
{
    // An empty title becomes "Shared Program.sb"; every '/', ':', backslash, carriage return and
    // line feed becomes '-' before ".sb" is added, while project.title keeps the title unchanged.
    const struct {
        std::string title;
        std::string fileName;
    } cases[] = {
        {"", "Shared Program.sb"},
        {"a/b:c", "a-b-c.sb"},
        {"My/Game: 2", "My-Game- 2.sb"},
        {"back\\slash\r\nend", "back-slash--end.sb"},
    };
    // All cases install under the same code one after another, each into the folder the earlier
    // ones used.
    for (const auto& example : cases) {
        SCOPED_TRACE(example.title);
        const BasicHydratedProject project =
            BasicProjectArchive::hydrateLegacy("TextWindow.WriteLine(2)\n", example.title, "LEGACY");
        EXPECT_EQ(project.entryPoint, BasicProjectArchive::installedProjectFolder("LEGACY") / example.fileName);
        EXPECT_EQ(project.title, example.title);
        EXPECT_EQ(project.fileCount, 1);
        EXPECT_EQ(readFile(project.entryPoint), "TextWindow.WriteLine(2)\n");
    }
    // The folder keeps what was there before.
    EXPECT_TRUE(fs::exists(BasicProjectArchive::installedProjectFolder("LEGACY") / "Shared Program.sb"));
}
