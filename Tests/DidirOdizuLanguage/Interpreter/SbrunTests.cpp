// The headless runner as a child process: exit codes, standard streams and the graphics log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unicode/uvernum.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Wraps text in single quotes for the shell and turns each embedded quote into '\'', which closes
// the quote, adds an escaped quote and reopens it. For example, it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Each test gets its own temporary folder, named from the process id and the test name, so tests
// never share stdin, output or program files. TearDown removes the folder and ignores any errors.
class SbrunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(ORV_SBRUN_PATH).empty()) GTEST_SKIP() << "sbrun is not built";
        folder_ = fs::temp_directory_path() /
            ("sbrun-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    fs::path write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return folder_ / name;
    }

    // Builds one shell command line: environment_, the quoted runner and its arguments, stdin
    // redirected from a file, and stdout and stderr sent to files. After std::system returns, it
    // reads both files back. The input file is written even when empty, so a program that reads
    // input meets end of file. The status is -1 when the shell did not exit normally.
    Outcome run(const std::vector<std::string>& arguments, const std::string& input = "")
    {
        const fs::path in = write("stdin.txt", input);
        std::string command = environment_ + quoted(ORV_SBRUN_PATH);
        for (const std::string& argument : arguments) command += " " + quoted(argument);
        command += " < " + quoted(in) + " > " + quoted(folder_ / "out.txt") + " 2> " + quoted(folder_ / "err.txt");
        const int raw = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = readAll(folder_ / "out.txt");
        outcome.err = readAll(folder_ / "err.txt");
        return outcome;
    }

    fs::path folder_;
    // Stays empty unless a test sets it, and is prepended unquoted to the command.
    std::string environment_; // "NAME=value " assignments put before the command
};

} // namespace

// The Write, Read and WriteLine make three statements, and --stats reports that count on stderr.
// The input line itself is not echoed to stdout.
TEST_F(SbrunTest, AnswersTextWindowReadFromStandardInput)
{
    const fs::path program = write("greet.sb",
                                   "TextWindow.Write(\"Name? \")\nname = TextWindow.Read()\n"
                                   "TextWindow.WriteLine(\"Hello, \" + name + \"!\")\n");
    const Outcome outcome = run({"--stats", program.string()}, "Ann\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "Name? Hello, Ann!\n");
    EXPECT_EQ(outcome.err, "statements: 3\n");
}

// The report names the file by its base name as "<name>:<line>:<column>". Output written before
// the failure still reaches stdout.
TEST_F(SbrunTest, ReportsTheDiagnosticAndExitsWithOne)
{
    const fs::path program = write("broken.sb", "TextWindow.WriteLine(1)\nx = 7 % 0\n");
    const Outcome outcome = run({program.string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "1\n");
    EXPECT_EQ(outcome.err.rfind("Error at broken.sb:2:1: Modulo by zero.\n", 0), 0u) << outcome.err;
}

// Each list is a usage error: no arguments, an unknown option, a non-numeric timeout, two program
// files, or a missing file. Each must exit 2 with a message containing "sbrun:".
TEST_F(SbrunTest, UsageErrorsExitWithTwo)
{
    const fs::path program = write("empty.sb", "");
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"--bogus", program.string()},
                                                      {"--timeout", "soon", program.string()},
                                                      {program.string(), program.string()},
                                                      {(folder_ / "missing.sb").string()}}) {
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.status, 2) << outcome.err;
        EXPECT_NE(outcome.err.find("sbrun:"), std::string::npos);
    }
}

// With --validate nothing is printed by the program. --source-name replaces w.sb in the report,
// and column 6 is the line end just after "x = (".
TEST_F(SbrunTest, ValidateOnlyRunsNothing)
{
    const fs::path program = write("v.sb", "TextWindow.WriteLine(\"ran\")\n");
    EXPECT_EQ(run({"--validate", program.string()}).out, "");
    const fs::path broken = write("w.sb", "x = (\n");
    const Outcome outcome = run({"--validate", "--source-name", "Main.sb", broken.string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "Error at Main.sb:1:6: Expected an expression, found 'newline'.\n");
}

// GetArgument(2) returns the second --arg, and shell quoting keeps "two words" as one argument. A
// statement limit of 1000 ends the endless loop with status 1.
TEST_F(SbrunTest, ArgumentsAndLimitsReachTheProgram)
{
    const fs::path program = write("args.sb",
                                   "TextWindow.WriteLine(Program.ArgumentCount)\n"
                                   "TextWindow.WriteLine(Program.GetArgument(2))\n");
    const Outcome outcome = run({"--arg", "one", "--arg", "two words", program.string()});
    EXPECT_EQ(outcome.out, "2\ntwo words\n");
    const fs::path loop = write("loop.sb", "While 1 = 1\nEndWhile\n");
    const Outcome limited = run({"--statement-limit", "1000", loop.string()});
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(limited.err.find("Execution limit reached"), std::string::npos) << limited.err;
}

// Every log line must parse as JSON and carry "case". Other events may appear, but exactly the
// drawn line must show its coordinates and the Black pen.
TEST_F(SbrunTest, WritesEachGraphicsEventAsOneJSONLine)
{
    const fs::path program = write("draw.sb", "GraphicsWindow.DrawLine(10, 20, 30, 40)\n");
    const fs::path log = folder_ / "events.jsonl";
    ASSERT_EQ(run({"--graphics-events", log.string(), program.string()}).status, 0);
    std::istringstream lines(readAll(log));
    std::string line;
    bool sawLine = false;
    while (std::getline(lines, line)) {
        const auto event = nlohmann::json::parse(line);
        ASSERT_TRUE(event.contains("case"));
        if (event["case"] == "draw" && event["command"]["kind"] == "line") {
            sawLine = true;
            EXPECT_EQ(event["command"]["x"], 10.0);
            EXPECT_EQ(event["command"]["y"], 20.0);
            EXPECT_EQ(event["command"]["x2"], 30.0);
            EXPECT_EQ(event["command"]["y2"], 40.0);
            EXPECT_EQ(event["command"]["penColor"], "Black");
        }
    }
    EXPECT_TRUE(sawLine);
}

TEST_F(SbrunTest, ExtensionProvidersWorkOverTheProgramFolder)
{
    write("data.txt", "one\ntwo\nthree");
    const fs::path program = write("lines.sb",
                                   "TextWindow.WriteLine(FilePlus.ReadLine(\"data.txt\", 2.9))\n"
                                   "TextWindow.WriteLine(PowerAudio.PlaySound(\"data.txt\"))\n");
    const Outcome outcome = run({program.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "two\nFalse\n");
}

// The timer's handler fails on its first tick, so the kept-alive run ends by itself with status 1,
// and stderr carries both the error and the paused notice.
TEST_F(SbrunTest, KeptAliveRunEndsWithOneOnceAFailingHandlerPausedEvents)
{
    const fs::path program = write("tick.sb",
                                   "Timer.Tick = OnTick\nTimer.Interval = 10\n"
                                   "Sub OnTick\n  x = 7 % 0\nEndSub\n");
    const Outcome outcome = run({"--keep-alive", program.string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("Modulo by zero."), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Events are paused."), std::string::npos) << outcome.err;
}

// The network, cryptography and ICU i18n libraries are opened on first use, not at start: with
// broken copies first on the library path a plain program runs, and a transfer fails with the
// reason.
TEST_F(SbrunTest, AnUnloadableNetworkLibraryFailsOnlyTheTransfer)
{
    // Files holding plain text stand in place of each library under its real soname.
    // U_ICU_VERSION_SHORT makes the ICU name match the version the build uses.
    const fs::path libraries = folder_ / "libraries";
    fs::create_directories(libraries);
    for (const char* name : {"libcurl.so.4", "libcrypto.so.3", "libicui18n.so." U_ICU_VERSION_SHORT})
        write("libraries/" + std::string(name), "not a library");
    write("data.txt", "payload");
    environment_ = "LD_LIBRARY_PATH=" + quoted(libraries.string()) + " ";
    // The expected reason is the loader's own message for the broken libcurl file, placed after
    // the library path.
    const std::string loadFailure =
        "The network library could not be loaded: " + (libraries / "libcurl.so.4").string() + ": file too short.";

    const fs::path plain = write("plain.sb", "TextWindow.WriteLine(6 * 7)\n");
    const Outcome ran = run({plain.string()});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "42\n");

    // The built-in member, then a provider's.
    for (const char* line : {"x = Network.GetWebPageContents(\"http://127.0.0.1:9/page\")",
                             "x = Network.UploadFile(\"data.txt\", \"http://127.0.0.1:9/upload\")"}) {
        const fs::path program = write("transfer.sb", "TextWindow.WriteLine(1)\n" + std::string(line) + "\n");
        const Outcome outcome = run({program.string()});
        EXPECT_EQ(outcome.status, 1) << line;
        EXPECT_EQ(outcome.out, "1\n") << line;
        EXPECT_EQ(outcome.err.rfind("Error at transfer.sb:2:1: " + loadFailure + "\n", 0), 0u) << outcome.err;
    }
}
