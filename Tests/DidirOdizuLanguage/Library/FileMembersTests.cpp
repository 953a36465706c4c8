// The File members on real files: path resolution, the reporting write members, reading,
// listing, line operations and the folders that File members never delete or overwrite.
#include "Foundation/BasicFileLocations.hpp"
#include "Foundation/BasicTemporaryFolder.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Library/BasicFilePaths.hpp"
#include "Library/BasicLibraryState.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Makes the parent folders first and truncates, so a case can be rewritten from scratch.
void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// A missing file gives an empty string, since the stream then yields no characters.
std::string readBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A program folder root/outer/Game and a home folder root/home (HOME points there during the test).
class FileMembersTest : public ::testing::Test {
protected:
    fs::path root;
    fs::path program;
    fs::path home;
    std::string lastError;

    void SetUp() override
    {
        // A random folder name keeps parallel or leftover runs apart.
        root = fs::temp_directory_path() / ("orv-file-members-" + BasicUUID::randomText());
        program = root / "outer" / "Game";
        home = root / "home";
        fs::create_directories(program);
        fs::create_directories(home);
        // HOME is saved and redirected so that "~" resolves inside the test's root; TearDown puts
        // it back or unsets it.
        if (const char* saved = std::getenv("HOME")) savedHome_ = saved;
        ::setenv("HOME", home.c_str(), 1);
    }

    void TearDown() override
    {
        if (savedHome_)
            ::setenv("HOME", savedHome_->c_str(), 1);
        else
            ::unsetenv("HOME");
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(root, ignored);
    }

    // Runs the program with the program folder as working directory: its output, followed by
    // "error: <message>" when it stopped with an error. File.LastError is kept in lastError.
    std::string run(const std::string& source, std::optional<std::string> startingLastError = std::nullopt)
    {
        RuntimeRun runner;
        // Relative paths in the program resolve against the program folder.
        runner.runtime->workingDirectory = program;
        // Seeding File.LastError lets a test tell a member that clears it from one that leaves it
        // alone.
        if (startingLastError) BasicLibraryState::of(*runner.runtime).fileLastError = *startingLastError;
        runner.run(source);
        lastError = BasicLibraryState::of(*runner.runtime).fileLastError;
        return runner.error ? runner.runtime->output + "error: " + runner.error->message : runner.runtime->output;
    }

    // The output of one expression written with TextWindow.WriteLine, without the line feed.
    std::string value(const std::string& expression)
    {
        std::string output = run("TextWindow.WriteLine(" + expression + ")");
        // Strips only the one line feed that WriteLine adds.
        if (!output.empty() && output.back() == '\n') output.pop_back();
        return output;
    }

    // A string literal of the language for `text` (backslashes and quotes escaped).
    static std::string literal(const std::string& text)
    {
        // For example, the text a\b"c becomes "a\\b\"c", so Windows-style paths survive as string
        // literals.
        std::string out = "\"";
        for (char c : text) {
            if (c == '\\' || c == '"') out += '\\';
            out += c;
        }
        return out + "\"";
    }

private:
    std::optional<std::string> savedHome_;
};

// ---- path resolution ------------------------------------------------------------------------

TEST_F(FileMembersTest, ResolvesWindowsStyleAndCaseDifferingPathsInsideTheProgramFolder)
{
    writeBytes(program / "Data" / "Scores.TXT", "1");
    writeBytes(program / "Assets" / "hero.png", "p");
    writeBytes(program / "Images" / "logo.png", "p");
    writeBytes(program / "Resources" / "logo.png", "p");
    writeBytes(program / "tile.png", "p");
    writeBytes(program / "Assets" / "tile.png", "p");
    writeBytes(program / ".secret", "s");

    struct Case {
        std::string text;
        fs::path expected;
    };
    // Backslashes become slashes, and each step is matched in any case against existing items. A
    // drive letter is dropped and the rest is searched inside the program folder:
    // C:\Users\me\Game\hero.png finds Assets/hero.png, LOGO.PNG picks Images over Resources, and
    // tile.png at the top wins over Assets. A path that matches nothing keeps its steps under the
    // program folder, and absolute paths are only normalized. The dot-file spelled .SECRET is not
    // matched to .secret, and an empty path gives the program folder.
    const std::vector<Case> cases = {
        {"data\\scores.txt", program / "Data" / "Scores.TXT"},
        {"DATA/scores.txt", program / "Data" / "Scores.TXT"},
        {"./Data//Scores.TXT", program / "Data" / "Scores.TXT"},
        // ".." is never followed by the lookup: the path is taken literally.
        {"./Data/../DATA/scores.txt", program / "DATA" / "scores.txt"},
        {"C:\\Data\\SCORES.txt", program / "Data" / "Scores.TXT"},
        {"C:\\Users\\me\\Game\\hero.png", program / "Assets" / "hero.png"},
        {"c:/Users/me/Game/LOGO.PNG", program / "Images" / "logo.png"},
        {"D:\\Art\\tile.png", program / "tile.png"},
        {"C:\\Users\\me\\Game\\missing.png", program / "Users" / "me" / "Game" / "missing.png"},
        {"/tmp/x.txt", "/tmp/x.txt"},
        {"/tmp//a/./b/../x.txt", "/tmp/a/x.txt"},
        {"\\tmp\\x.txt", "/tmp/x.txt"},
        {"~/notes.txt", home / "notes.txt"},
        {"~", home},
        {".secret", program / ".secret"},
        {".SECRET", program / ".SECRET"},
        {"new/folder/file.txt", program / "new" / "folder" / "file.txt"},
        {"../sibling.txt", root / "outer" / "sibling.txt"},
        {"", program},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolvedFileURL(program, c.text), c.expected) << c.text;
    }
}

TEST_F(FileMembersTest, CaseInsensitiveLookupFindsOnlyExistingItemsWithoutParentSteps)
{
    writeBytes(program / "Data" / "Scores.TXT", "1");
    // Parent steps, missing items and a step below a file all end the lookup with nullopt, while
    // "./" stays at the program folder.
    EXPECT_EQ(caseInsensitiveProjectURL(program, "data/SCORES.txt"), program / "Data" / "Scores.TXT");
    EXPECT_EQ(caseInsensitiveProjectURL(program, "./"), program);
    EXPECT_EQ(caseInsensitiveProjectURL(program, "data/missing.txt"), std::nullopt);
    EXPECT_EQ(caseInsensitiveProjectURL(program, "Data/../Data"), std::nullopt);
    EXPECT_EQ(caseInsensitiveProjectURL(program, "Data/Scores.TXT/inner"), std::nullopt);
}

// ---- the write members and File.LastError --------------------------------------------------

TEST_F(FileMembersTest, WriteAndAppendCreateFoldersAndReportSuccess)
{
    // The run starts with a stale LastError, which the first success must clear. The array is
    // written in its text form "1=one;", a WriteContents with no text makes an empty file, and the
    // read uses different letter case.
    const std::string output = run("TextWindow.WriteLine(File.WriteContents(\"a/b/c.txt\", \"héllo\"))\n"
                                   "TextWindow.WriteLine(File.AppendContents(\"new/x.txt\", \"a\"))\n"
                                   "TextWindow.WriteLine(File.AppendContents(\"new/x.txt\", \"b\"))\n"
                                   "list[1] = \"one\"\n"
                                   "TextWindow.WriteLine(File.WriteContents(\"array.txt\", list))\n"
                                   "TextWindow.WriteLine(File.WriteContents(\"empty.txt\"))\n"
                                   "TextWindow.WriteLine(File.ReadContents(\"A/B/C.TXT\"))\n",
                                   "earlier failure");
    EXPECT_EQ(output, "SUCCESS\nSUCCESS\nSUCCESS\nSUCCESS\nSUCCESS\nhéllo\n");
    EXPECT_EQ(lastError, "");
    EXPECT_EQ(readBytes(program / "a" / "b" / "c.txt"), "héllo");
    EXPECT_EQ(readBytes(program / "new" / "x.txt"), "ab");
    EXPECT_EQ(readBytes(program / "array.txt"), "1=one;");
    EXPECT_TRUE(fs::exists(program / "empty.txt"));
    EXPECT_EQ(readBytes(program / "empty.txt"), "");
    // The atomic write leaves no staging files behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(program / "a" / "b"), fs::directory_iterator()), 1);
}

TEST_F(FileMembersTest, FailuresReportFailedAndTheNextSuccessClearsLastError)
{
    writeBytes(program / "plain.txt", "x");
    // Trace: deleting a missing file fails and fills LastError with the system message. Creating
    // nested folders succeeds and clears it, as the empty brackets show. Creating the same folders
    // again still succeeds, and creating a folder over the plain file fails. That final failure is
    // why lastError is not empty afterwards.
    EXPECT_EQ(run("TextWindow.WriteLine(File.DeleteFile(\"missing.txt\"))\n"
                  "TextWindow.WriteLine(File.LastError)\n"
                  "TextWindow.WriteLine(File.CreateDirectory(\"made/deeper\"))\n"
                  "TextWindow.WriteLine(\"[\" + File.LastError + \"]\")\n"
                  "TextWindow.WriteLine(File.CreateDirectory(\"made/deeper\"))\n"
                  "TextWindow.WriteLine(File.CreateDirectory(\"plain.txt\"))\n"),
              "FAILED\nCould not delete '" + (program / "missing.txt").string() +
                  "': No such file or directory.\nSUCCESS\n[]\nSUCCESS\nFAILED\n");
    EXPECT_FALSE(lastError.empty());
    EXPECT_TRUE(fs::is_directory(program / "made" / "deeper"));

    // The program may overwrite File.LastError itself.
    EXPECT_EQ(run("File.LastError = \"mine\"\nTextWindow.WriteLine(File.LastError)"), "mine\n");
}

TEST_F(FileMembersTest, DeleteRemovesFilesAndWholeFolders)
{
    writeBytes(program / "gone.txt", "x");
    writeBytes(program / "tree" / "sub" / "leaf.txt", "x");
    // DeleteDirectory finds the folder through a case-differing name and removes it with
    // everything in it.
    EXPECT_EQ(run("TextWindow.WriteLine(File.DeleteFile(\"gone.txt\"))\n"
                  "TextWindow.WriteLine(File.DeleteDirectory(\"TREE\"))\n"),
              "SUCCESS\nSUCCESS\n");
    EXPECT_FALSE(fs::exists(program / "gone.txt"));
    EXPECT_FALSE(fs::exists(program / "tree"));
}

TEST_F(FileMembersTest, CopyReplacesTheDestinationAndCopiesFoldersRecursively)
{
    writeBytes(program / "src.txt", "new");
    writeBytes(program / "old" / "dest.txt", "old");
    writeBytes(program / "folder" / "inner" / "f.txt", "deep");
    writeBytes(program / "occupied" / "stale.txt", "stale");
    // A file copy replaces an existing file and makes missing folders on the way. A folder copied
    // onto an existing folder replaces its whole content, so stale.txt disappears.
    EXPECT_EQ(run("TextWindow.WriteLine(File.CopyFile(\"src.txt\", \"old/dest.txt\"))\n"
                  "TextWindow.WriteLine(File.CopyFile(\"src.txt\", \"made/for/copy.txt\"))\n"
                  "TextWindow.WriteLine(File.CopyFile(\"folder\", \"occupied\"))\n"),
              "SUCCESS\nSUCCESS\nSUCCESS\n");
    EXPECT_EQ(readBytes(program / "old" / "dest.txt"), "new");
    EXPECT_EQ(readBytes(program / "made" / "for" / "copy.txt"), "new");
    EXPECT_EQ(readBytes(program / "occupied" / "inner" / "f.txt"), "deep");
    EXPECT_FALSE(fs::exists(program / "occupied" / "stale.txt"));
}

TEST_F(FileMembersTest, CopyNeverLosesTheSourceOrTheDestinationOnFailure)
{
    writeBytes(program / "keep.txt", "keep");
    writeBytes(program / "folder" / "f.txt", "f");
    struct Case {
        std::string source;
        std::string destination;
    };
    const std::vector<Case> cases = {
        {"keep.txt", "keep.txt"}, // onto itself
        {"keep.txt", "KEEP.TXT"}, // onto itself through the case-insensitive lookup
        {"folder", "folder/inside"}, // into itself
        {"folder/f.txt", "folder"}, // over the folder that holds it
        {"missing.txt", "keep.txt"}, // a missing source leaves the destination alone
        {"pipe", "keep.txt"}, // so does a source that cannot be copied
    };
    // A named pipe is a source that exists but cannot be copied as a file.
    ASSERT_EQ(::mkfifo((program / "pipe").c_str(), 0600), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(value("File.CopyFile(\"" + c.source + "\", \"" + c.destination + "\")"), "FAILED")
            << c.source << " -> " << c.destination;
        EXPECT_FALSE(lastError.empty());
        EXPECT_EQ(readBytes(program / "keep.txt"), "keep");
        EXPECT_EQ(readBytes(program / "folder" / "f.txt"), "f");
        EXPECT_FALSE(fs::exists(program / "folder" / "inside"));
    }
    // Nothing is left over from the failed copies.
    EXPECT_EQ(std::distance(fs::directory_iterator(program), fs::directory_iterator()), 3);
}

TEST_F(FileMembersTest, NeverDeletesOrOverwritesTheProgramFolderItsParentsOrHome)
{
    writeBytes(program / "Main.sb", "TextWindow.WriteLine(1)");
    writeBytes(home / "private.txt", "mine");
    const std::vector<std::string> paths = {
        "", ".", "./", "..", "~", "~/", program.string(), (root / "outer").string(), "C:\\"};
    const std::vector<std::string> calls = {"File.DeleteFile(@)",           "File.DeleteDirectory(@)",
                                            "File.WriteContents(@, \"x\")", "File.AppendContents(@, \"x\")",
                                            "File.WriteLine(@, 1, \"x\")",  "File.InsertLine(@, 1, \"x\")",
                                            "File.CopyFile(\"Main.sb\", @)"};
    for (const std::string& path : paths) {
        for (const std::string& call : calls) {
            std::string expression = call;
            // Replaces the single @ with the quoted path.
            expression.replace(expression.find('@'), 1, literal(path));
            EXPECT_EQ(value(expression), "FAILED") << expression;
            EXPECT_NE(lastError.find("File members never delete or overwrite"), std::string::npos) << expression;
            // ASSERT stops at the first call that damaged a file, so later calls do not run on
            // changed data.
            ASSERT_EQ(readBytes(program / "Main.sb"), "TextWindow.WriteLine(1)") << expression;
            ASSERT_EQ(readBytes(home / "private.txt"), "mine") << expression;
        }
    }
    // Inside the program folder everything stays allowed, also a link that points at the folder itself.
    fs::create_directory_symlink(program, program / "link");
    // DeleteFile removes the link itself: the link is gone, but the folder it pointed at and its
    // Main.sb remain.
    EXPECT_EQ(value("File.DeleteFile(\"link\")"), "SUCCESS");
    EXPECT_FALSE(fs::exists(fs::symlink_status(program / "link")));
    EXPECT_TRUE(fs::exists(program / "Main.sb"));
}

TEST_F(FileMembersTest, ProtectedLocationsIncludeTheRootAndAFolderReachedThroughALink)
{
    // A non-empty reason means the target is protected. "/" and root are ancestors of the program
    // folder, and "/tmp/../" normalizes to "/". Going through a link, in either argument, still
    // reaches the protected folder. A file inside the program folder and a sibling folder are not
    // protected.
    EXPECT_NE(basicProtectedLocationReason(program, "/"), std::nullopt);
    EXPECT_NE(basicProtectedLocationReason(program, root), std::nullopt);
    EXPECT_NE(basicProtectedLocationReason(program, "/tmp/../"), std::nullopt);
    fs::create_directory_symlink(root / "outer", root / "alias");
    EXPECT_NE(basicProtectedLocationReason(program, root / "alias" / "Game"), std::nullopt);
    EXPECT_NE(basicProtectedLocationReason(root / "alias" / "Game", program), std::nullopt);
    EXPECT_EQ(basicProtectedLocationReason(program, program / "data.txt"), std::nullopt);
    EXPECT_EQ(basicProtectedLocationReason(program, root / "outer" / "other"), std::nullopt);
}

// ---- reading ----------------------------------------------------------------------------------

TEST_F(FileMembersTest, ReadContentsFailuresStopTheProgramWithoutTouchingLastError)
{
    writeBytes(program / "latin1.txt", "caf\xE9");
    // A read failure stops the program with an error and leaves File.LastError at its seeded
    // value. A file that is not valid UTF-8 and a folder read as a file also stop it.
    const std::string missing = run("x = File.ReadContents(\"missing.txt\")", "before");
    EXPECT_EQ(missing,
              "error: File.ReadContents failed: Could not read the file '" + (program / "missing.txt").string() +
                  "': No such file or directory.");
    EXPECT_EQ(lastError, "before");
    EXPECT_EQ(run("x = File.ReadContents(\"latin1.txt\")"),
              "error: File.ReadContents failed: The file '" + (program / "latin1.txt").string() +
                  "' is not valid UTF-8 text.");
    EXPECT_EQ(run("x = File.ReadContents(\".\")").rfind("error: File.ReadContents failed: ", 0), 0u);
}

TEST_F(FileMembersTest, EndlessFilesFailWithAClearMessageInsteadOfExhaustingMemory)
{
    const std::string tooLarge = "Could not read the file '/dev/zero': it is larger than 256 MB.";
    // /dev/zero never ends, so the read stops at its size limit instead of growing without bound.
    // ReadContents stops the program, whereas ReadLine returns empty and records the same message
    // in LastError.
    EXPECT_EQ(run("x = File.ReadContents(\"/dev/zero\")", "before"), "error: File.ReadContents failed: " + tooLarge);
    EXPECT_EQ(lastError, "before");
    EXPECT_EQ(run("TextWindow.WriteLine(\"[\" + File.ReadLine(\"/dev/zero\", 1) + \"]\")"), "[]\n");
    EXPECT_EQ(lastError, tooLarge);
}

TEST_F(FileMembersTest, ExistsSizeAndPathParts)
{
    writeBytes(program / "five.txt", "12345");
    // Exists matches in any case and is true for a folder. GetSize gives 0 for a missing file
    // rather than failing.
    EXPECT_EQ(value("File.Exists(\"FIVE.txt\") + \" \" + File.Exists(\".\") + \" \" + File.Exists(\"none\")"),
              "True True False");
    EXPECT_EQ(value("File.GetSize(\"five.txt\") + \" \" + File.GetSize(\"missing.txt\")"), "5 0");

    struct Case {
        std::string path;
        std::string name;
        std::string parent;
        std::string extension;
    };
    // The extension is the text after the last dot, so archive.tar.gz gives gz. A name that starts
    // with its only dot has none, and a trailing slash is ignored. "/" is its own name and parent.
    // Relative and drive-letter paths are resolved into the program folder first.
    const std::vector<Case> cases = {
        {"/a/b/archive.tar.gz", "archive.tar.gz", "/a/b", "gz"},
        {"/a/.profile", ".profile", "/a", ""},
        {"/a/b/", "b", "/a", ""},
        {"/", "/", "/", ""},
        {"notes", "notes", program.string(), ""},
        {"C:\\Docs\\Letter.DOC", "Letter.DOC", (program / "Docs").string(), "DOC"},
    };
    for (const Case& c : cases) {
        const std::string p = literal(c.path);
        EXPECT_EQ(value("File.GetFileName(" + p + ")"), c.name) << c.path;
        EXPECT_EQ(value("File.GetParentDirectory(" + p + ")"), c.parent) << c.path;
        EXPECT_EQ(value("File.GetExtension(" + p + ")"), c.extension) << c.path;
    }
}

TEST_F(FileMembersTest, ListingsAreSortedIgnoringCaseAndSkipHiddenEntries)
{
    const fs::path folder = program / "list";
    for (const char* name : {"b.txt", "A.txt", "c.TXT", ".hidden"}) writeBytes(folder / name, "x");
    fs::create_directories(folder / "d");
    fs::create_directories(folder / ".git");
    // Entries come out in case-insensitive order (A, b, c) as an array in text form, and names
    // starting with a dot are left out, whether they are files or folders.
    EXPECT_EQ(value("File.GetFiles(\"LIST\")"),
              "1=" + (folder / "A.txt").string() + ";2=" + (folder / "b.txt").string() +
                  ";3=" + (folder / "c.TXT").string() + ";");
    EXPECT_EQ(value("File.GetDirectories(\"list\")"), "1=" + (folder / "d").string() + ";");
    EXPECT_EQ(value("Array.GetItemCount(File.GetDirectories(\"list/d\"))"), "0");

    // Listing errors stop the run and quote the member name as the program wrote it.
    EXPECT_EQ(run("x = file.getFILES(\"nowhere\")"),
              "error: file.getFILES failed: Could not list the folder '" + (program / "nowhere").string() +
                  "': No such file or directory.");
    EXPECT_EQ(run("x = File.GetDirectories(\"list/b.txt\")"),
              "error: File.GetDirectories failed: Could not list the folder '" + (folder / "b.txt").string() +
                  "': Not a directory.");
}

// ---- line operations --------------------------------------------------------------------------

TEST_F(FileMembersTest, ReadLineSplitsAtEveryNewlineCharacter)
{
    writeBytes(program / "lf.txt", "one\ntwo\n");
    writeBytes(program / "crlf.txt", "one\r\ntwo");
    writeBytes(program / "mixed.txt",
               "a\xC2\x85"
               "b\xE2\x80\xA8"
               "c\xE2\x80\xA9"
               "d\x0B"
               "e\x0C"
               "f");
    struct Case {
        std::string file;
        std::string line;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"lf.txt", "1", "one"},     {"lf.txt", "2", "two"},  {"lf.txt", "3", ""},      {"lf.txt", "99", ""},
        {"lf.txt", "0", "one"},     {"lf.txt", "-5", "one"}, {"lf.txt", "2.9", "two"}, {"lf.txt", "\"1e300\"", ""},
        {"lf.txt", "\"2\"", "two"}, {"crlf.txt", "2", ""},   {"crlf.txt", "3", "two"}, {"mixed.txt", "2", "b"},
        {"mixed.txt", "3", "c"},    {"mixed.txt", "6", "f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value("\"[\" + File.ReadLine(\"" + c.file + "\", " + c.line + ") + \"]\""), "[" + c.expected + "]")
            << c.file << " line " << c.line;
    }
}

TEST_F(FileMembersTest, ReadLineSetsLastErrorOnlyOnFailure)
{
    writeBytes(program / "ok.txt", "line");
    // A failed ReadLine returns empty and records the reason in LastError. A successful one leaves
    // a seeded LastError untouched, unlike the write members, which clear it.
    EXPECT_EQ(run("TextWindow.WriteLine(\"[\" + File.ReadLine(\"missing.txt\", 1) + \"]\")"), "[]\n");
    EXPECT_NE(lastError.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(run("TextWindow.WriteLine(File.ReadLine(\"ok.txt\", 1))", "kept"), "line\n");
    EXPECT_EQ(lastError, "kept");
}

TEST_F(FileMembersTest, WriteLineAndInsertLineFillAndJoinWithLineFeeds)
{
    struct Case {
        std::optional<std::string> before; // nothing: the file does not exist
        std::string call;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"a", "WriteLine(@, 3, \"x\")", "a\n\nx"},
        {"a\nb", "WriteLine(@, 2, \"x\")", "a\nx"},
        {"a\nb", "InsertLine(@, 1, \"x\")", "x\na\nb"},
        {"a\nb", "InsertLine(@, 2, \"x\")", "a\nx\nb"},
        {"a\nb", "InsertLine(@, 4, \"x\")", "a\nb\n\nx\n"},
        {"a\r\nb", "WriteLine(@, 1, \"x\")", "x\n\nb"},
        {"a\nb", "WriteLine(@, -3, 7)", "7\nb"},
        {std::nullopt, "WriteLine(@, 2, \"x\")", "\nx"},
        {std::nullopt, "InsertLine(@, 1, \"x\")", "x\n"},
        {std::nullopt, "InsertLine(@, 3, \"x\")", "\n\nx\n"},
        {"", "WriteLine(@, 1, \"x\")", "x"},
        {"caf\xE9\nbar", "WriteLine(@, 2, \"x\")", "\nx"},
    };
    for (const Case& c : cases) {
        const fs::path file = program / "sub" / "lines.txt";
        std::error_code ignored;
        // Starts each case without the sub folder, so the write must also create it.
        fs::remove_all(program / "sub", ignored);
        if (c.before) writeBytes(file, *c.before);
        std::string expression = "File." + c.call;
        expression.replace(expression.find('@'), 1, "\"sub/lines.txt\"");
        EXPECT_EQ(value(expression), "SUCCESS") << expression;
        EXPECT_EQ(readBytes(file), c.after) << expression;
        EXPECT_EQ(lastError, "");
    }
}

TEST_F(FileMembersTest, LineNumbersBeyondReachFailWithoutChangingTheFile)
{
    writeBytes(program / "f.txt", "a\nb");
    // Line numbers this large fail before the file is touched, whether given as text or as a
    // number. "nan" makes ReadLine stop the run instead.
    for (const char* line : {"\"1e12\"", "\"inf\"", "9000000000000000000"}) {
        for (const char* member : {"WriteLine", "InsertLine"}) {
            const std::string expression = std::string("File.") + member + "(\"f.txt\", " + line + ", \"x\")";
            EXPECT_EQ(value(expression), "FAILED") << expression;
            EXPECT_NE(lastError.find("lies too far beyond the end of the file"), std::string::npos) << expression;
            EXPECT_EQ(readBytes(program / "f.txt"), "a\nb");
        }
    }
    EXPECT_EQ(run("x = File.ReadLine(\"f.txt\", \"nan\")"),
              "error: File.ReadLine requires a whole line number; received 'nan'.");
}

TEST_F(FileMembersTest, ArgumentErrorsComeFromTheArgumentReaders)
{
    struct Case {
        std::string statement;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"x = File.WriteLine(\"f.txt\", 1)", "File.WriteLine is missing argument 3."},
        {"x = File.InsertLine(\"f.txt\", \"two\", \"x\")", "File.InsertLine requires a number; received 'two'."},
        {"x = File.ReadLine(\"f.txt\")", "File.ReadLine is missing argument 2."},
        {"x = File.CopyFile(\"f.txt\")", "File.CopyFile is missing argument 2."},
        {"x = file.exists()", "file.exists is missing argument 1."},
    };
    // Argument errors stop the run before any file work, so f.txt is never created.
    for (const Case& c : cases) EXPECT_EQ(run(c.statement), "error: " + c.error) << c.statement;
    EXPECT_FALSE(fs::exists(program / "f.txt"));
}

// ---- path-making members ------------------------------------------------------------------

TEST_F(FileMembersTest, TemporaryFilePathsAreFreshEmptyFiles)
{
    const std::string output = run("TextWindow.WriteLine(File.GetTemporaryFilePath())\n"
                                   "TextWindow.WriteLine(File.GetTemporaryFilePath())\n");
    std::istringstream lines(output);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    // The expected name: a fixed prefix, an uppercase UUID and .tmp.
    const std::regex name("ORV-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.tmp");
    for (const std::string& path : {first, second}) {
        EXPECT_TRUE(std::regex_match(fs::path(path).filename().string(), name)) << path;
        // Each path is created empty in the private temporary folder. Two calls give different
        // paths, and the files are removed here.
        EXPECT_EQ(fs::path(path).parent_path(), BasicTemporaryFolder::privateFolder());
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_EQ(fs::file_size(path), 0u) << path;
        fs::remove(path);
    }
    EXPECT_NE(first, second);
}

TEST_F(FileMembersTest, SettingsFilePathIsNamedAfterTheProgramFolder)
{
    // The name is the program folder's name plus .settings, and asking for it does not create the
    // file.
    EXPECT_EQ(value("File.GetSettingsFilePath()"), (program / "Game.settings").string());
    EXPECT_FALSE(fs::exists(program / "Game.settings"));

    // At "/" the folder has no name, so a fixed file name directly under the root is used.
    RuntimeRun atRoot;
    atRoot.runtime->workingDirectory = "/";
    atRoot.run("TextWindow.WriteLine(File.GetSettingsFilePath())");
    EXPECT_EQ(atRoot.runtime->output, "/DidirOdizu.settings\n");
}

} // namespace
