// FilePlus and PowerFiles in whole runs over a temporary working folder.
#include "ExtensionProviderTestSupport.hpp"

#include "RuntimeFolderOverride.hpp"
#include "SettingsFolderOverride.hpp"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path)
{
    // Binary mode keeps "\r" bytes, so line-ending checks see the file exactly as written.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& path, const std::string& text)
{
    // Missing parent folders are created first, and binary mode writes "\n" without translation.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(FileProviders, LinesSplitAtEveryBreakAndNumbersAreCutAndRaised)
{
    SettingsFolderOverride settings;
    ExtensionTestFolder folder;
    // Each run is given folder.path as its working folder, so relative names resolve inside it.
    put(folder.path / "crlf.txt", "a\r\nb");
    put(folder.path / "three.txt", "1\n2\n3");
    const auto run = runWithExtensions(R"(
TextWindow.WriteLine(FilePlus.GetNumberOfLines("crlf.txt"))
TextWindow.WriteLine(FilePlus.ReadLine("three.txt", 2.9) + FilePlus.ReadLine("three.txt", -4) + "|" + FilePlus.ReadLine("three.txt", 9) + "|")
TextWindow.WriteLine(FilePlus.ReadLine("three.txt", Math.Power(10, 300)) + "|")
FilePlus.WriteLine("crlf.txt", 1, "x")
FilePlus.InsertLine("three.txt", 5, "new"))",
                                       folder.path);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.output, "3\n21||\n|\n");
    EXPECT_EQ(contents(folder.path / "crlf.txt"), "x\n\nb");
    EXPECT_EQ(contents(folder.path / "three.txt"), "1\n2\n3\n\nnew\n");

    // A line far past the end is a failure, not an attempt to pad the file to it.
    const auto huge = runWithExtensions("FilePlus.WriteLine(\"three.txt\", Math.Power(10, 18), \"x\")", folder.path);
    EXPECT_TRUE(huge.error.starts_with("Files.WriteLine failed: ")) << huge.error;
    // The failed write leaves the file exactly as it was.
    EXPECT_EQ(contents(folder.path / "three.txt"), "1\n2\n3\n\nnew\n");
    // FilePlus failures carry the "Files." prefix and the member name.
    EXPECT_EQ(runWithExtensions("FilePlus.ReadLine(\"three.txt\", \"x\")", folder.path).error,
              "Files.ReadLine failed: ReadLine expects a numeric argument at position 2.");
}

TEST(FileProviders, AFailureIsThrownAndItsTextReadBackByTheNextRun)
{
    SettingsFolderOverride settings;
    ExtensionTestFolder folder;
    // The error names the full resolved path, which is why the expected text is built from
    // folder.path.
    const auto failed = runWithExtensions("FilePlus.DeleteFile(\"missing.txt\")", folder.path);
    const std::string description =
        "Could not delete '" + (folder.path / "missing.txt").string() + "': No such file or directory.";
    EXPECT_EQ(failed.error, "Files.DeleteFile failed: " + description);
    // LastError still holds the earlier failure in a new run, and the successful CreateDirectory
    // does not clear it.
    const auto next = runWithExtensions(R"(
FilePlus.CreateDirectory("made")
TextWindow.WriteLine(FilePlus.LastError))",
                                        folder.path);
    EXPECT_EQ(next.error, "");
    EXPECT_EQ(next.output, description + "\n");

    EXPECT_EQ(runWithExtensions("FilePlus.WriteContents(\"a.txt\")", folder.path).error,
              "Files.WriteContents failed: WriteContents is missing argument 2.");
    // Argument errors are kept in LastError too, without the "Files.…failed:" prefix.
    EXPECT_EQ(runWithExtensions("TextWindow.WriteLine(FilePlus.LastError)", folder.path).output,
              "WriteContents is missing argument 2.\n");
    // PowerFiles argument errors carry no "Files." prefix.
    EXPECT_EQ(runWithExtensions("x = PowerFiles.Read()", folder.path).error, "Read is missing argument 1.");
}

TEST(FileProviders, ProtectedFoldersAndMissingSourcesChangeNothing)
{
    SettingsFolderOverride settings;
    ExtensionTestFolder folder;
    // The working folder is a subfolder, so ".." points at the test folder instead of leaving it.
    const fs::path program = folder.path / "program";
    put(program / "keep.txt", "keep");
    put(program / "dest.txt", "old");
    const struct {
        std::string call;
        std::string errorStart;
    } cases[] = {
        {"FilePlus.DeleteDirectory(\"\")", "Files.DeleteDirectory failed: "},
        {"FilePlus.DeleteFile(\"..\")", "Files.DeleteFile failed: "},
        {"PowerFiles.DeleteDirectory(\"/\")", "Files.DeleteDirectory failed: "},
        {"FilePlus.DeleteFile(\"~\")", "Files.DeleteFile failed: "},
        {"FilePlus.CopyFile(\"keep.txt\", \".\")", "Files.CopyFile failed: "},
        {"FilePlus.MoveFile(\"missing.txt\", \"dest.txt\")", "Files.MoveFile failed: "},
        {"FilePlus.CopyFile(\"missing.txt\", \"dest.txt\")", "Files.CopyFile failed: "},
        {"FilePlus.CopyFile(\"dest.txt\", \"./dest.txt\")", "Files.CopyFile failed: "},
        {"PowerFiles.ReLocate(\"missing.txt\", \"dest.txt\")", "Files.ReLocate failed: "},
        {"PowerFiles.Write(\"\", \"x\")", "Files.Write failed: "},
    };
    for (const auto& entry : cases) {
        const auto run = runWithExtensions(entry.call, program);
        EXPECT_TRUE(run.error.starts_with(entry.errorStart)) << entry.call << ": " << run.error;
        EXPECT_EQ(contents(program / "keep.txt"), "keep") << entry.call;
        EXPECT_EQ(contents(program / "dest.txt"), "old") << entry.call;
    }
}

TEST(FileProviders, RenameNeverReplacesAndMovesFollowTheSlashRule)
{
    SettingsFolderOverride settings;
    ExtensionTestFolder folder;
    put(folder.path / "notes" / "a.txt", "a");
    put(folder.path / "notes" / "c.txt", "c");
    // A bare new name stays in the source's folder (notes/a.txt becomes notes/b.txt), and a name
    // with a slash is taken from the working folder. A successful rename returns "".
    const auto run = runWithExtensions(R"(
TextWindow.WriteLine("[" + PowerFiles.RenameFile("notes/a.txt", "b.txt") + "]")
PowerFiles.RenameFile("notes/b.txt", "archive/b.txt"))",
                                       folder.path);
    EXPECT_EQ(run.output, "[]\n");
    EXPECT_TRUE(run.error.starts_with("Files.RenameFile failed: ")) << run.error; // archive/ does not exist
    EXPECT_EQ(contents(folder.path / "notes" / "b.txt"), "a");

    fs::create_directories(folder.path / "archive");
    EXPECT_EQ(runWithExtensions("PowerFiles.RenameFile(\"notes/b.txt\", \"archive/b.txt\")", folder.path).error, "");
    EXPECT_EQ(contents(folder.path / "archive" / "b.txt"), "a");

    put(folder.path / "notes" / "d.txt", "d");
    // "c.txt" resolves to notes/c.txt, which already exists, so the rename is refused and both
    // files keep their contents.
    const auto refused = runWithExtensions("PowerFiles.RenameFile(\"notes/d.txt\", \"c.txt\")", folder.path);
    EXPECT_EQ(refused.error,
              "Files.RenameFile failed: Could not rename '" + (folder.path / "notes" / "d.txt").string() + "' to '" +
                  (folder.path / "notes" / "c.txt").string() + "': File exists.");
    EXPECT_EQ(contents(folder.path / "notes" / "c.txt"), "c");
    EXPECT_EQ(contents(folder.path / "notes" / "d.txt"), "d");
}

TEST(FileProviders, WritingListingAndTemporaryFiles)
{
    SettingsFolderOverride settings;
    ExtensionTestFolder folder;
    RuntimeFolderOverride runtime(folder.path.string());
    // Write creates missing folders and returns "", Files.CreateDirectory returns True and
    // PowerFiles.CreateDirectory returns "". CopyFile replaces an existing target, so x.txt ends
    // up as "y". The two temporary paths differ, exist, end in "tmp" and are empty. FileExists is
    // True even for the folder "deep". GetDirectories lists 9 before 10. WriteContents does not
    // create the missing folder, so the last line fails.
    const auto run = runWithExtensions(R"(
TextWindow.WriteLine(PowerFiles.Write("deep/er/x.txt", "hi") + "|" + Files.CreateDirectory("sub/10") + "|" + PowerFiles.CreateDirectory("sub/9"))
FilePlus.AppendContents("deep/er/x.txt", " there")
FilePlus.WriteContents("deep/er/y.txt", "y")
FilePlus.CopyFile("deep/er/y.txt", "deep/er/x.txt")
t1 = FilePlus.GetTemporaryFilePath()
t2 = FilePlus.GetTemporaryFilePath()
TextWindow.WriteLine((t1 <> t2) + " " + FilePlus.FileExists(t1) + " " + FilePlus.GetFileExtension(t1) + " " + Text.GetLength(FilePlus.ReadContents(t2)))
TextWindow.WriteLine(FilePlus.GetFileName("C:/sub/9") + " " + FilePlus.DirectoryExists("sub/9") + " " + Files.FileExists("deep"))
dirs = FilePlus.GetDirectories("sub")
TextWindow.WriteLine(Array.GetItemCount(dirs) + " " + FilePlus.GetFileName(dirs[1]) + " " + FilePlus.GetFileName(dirs[2]))
all = FilePlus.GetAllFiles("deep/er")
TextWindow.WriteLine(Array.GetItemCount(all) + " " + FilePlus.GetFileName(all[2]))
FilePlus.WriteContents("nofolder/z.txt", "z"))",
                                       folder.path);
    EXPECT_EQ(run.output, "|True|\nTrue True tmp 0\n9 True True\n2 9 10\n2 y.txt\n");
    EXPECT_TRUE(run.error.starts_with("Files.WriteContents failed: ")) << run.error;
    EXPECT_EQ(contents(folder.path / "deep" / "er" / "x.txt"), "y");
}
