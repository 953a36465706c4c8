// Runs the .sb programs in Tests/LanguagePrograms/<feature>/ against the expectations written in
// their comments, one test per program:
//   ' expect error: <text>   the one diagnostic: its first report line ("Error at Main.sb:3:1: ...");
//                            a text without "Error at"/"Warning at" is matched against the message only
//   ' expect: <line>         one line of the program's output, in order (run mode)
//   ' stdin: <line>          one line of input (run mode)
//   ' arg: <text>            one program argument (run mode)
//   ' source-name: <name>    the source name to validate with (default Main.sb)
// Programs in folders whose name starts with "validate" are only validated; all others are run by
// the headless runner (`sbrun --source-name <name> --arg <text>... <file>` in the program's folder),
// whose exit status must be 1 when an error is expected and 0 otherwise, and skipped while the
// runner is not built.
#include "Interpreter/BasicInterpreter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

struct ProgramExpectations {
    std::optional<std::string> error;
    std::vector<std::string> output;
    std::vector<std::string> input;
    std::vector<std::string> arguments;
    std::string sourceName = "Main.sb";
};

struct ProgramCase {
    fs::path path;
    bool validateOnly = false;
    std::string testName;
};

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The text after "' <key>:" (one blank after the colon is dropped), when the line is that comment.
std::optional<std::string> commentValue(std::string_view line, std::string_view key)
{
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    line.remove_prefix(start);
    const std::string prefix = "' " + std::string(key) + ":";
    if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
    line.remove_prefix(prefix.size());
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    return std::string(line);
}

ProgramExpectations readExpectations(const std::string& source)
{
    ProgramExpectations expectations;
    std::string normalized = source;
    std::replace(normalized.begin(), normalized.end(), '\r', '\n'); // blank lines do not matter here
    std::istringstream lines(normalized);
    std::string line;
    while (std::getline(lines, line)) {
        if (auto value = commentValue(line, "expect error"))
            expectations.error = *value;
        else if (auto output = commentValue(line, "expect"))
            expectations.output.push_back(*output);
        else if (auto input = commentValue(line, "stdin"))
            expectations.input.push_back(*input);
        else if (auto argument = commentValue(line, "arg"))
            expectations.arguments.push_back(*argument);
        else if (auto sourceName = commentValue(line, "source-name"))
            expectations.sourceName = *sourceName;
    }
    return expectations;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A full report line must match exactly; a bare message must be the end of the report line.
bool errorMatches(const std::string& reportLine, const std::string& expected)
{
    if (expected.rfind("Error at ", 0) == 0 || expected.rfind("Warning at ", 0) == 0) return reportLine == expected;
    return endsWith(reportLine, ": " + expected);
}

std::vector<ProgramCase> collectPrograms()
{
    std::vector<ProgramCase> programs;
    const fs::path root = ORV_TEST_PROGRAMS_DIR;
    std::error_code error;
    for (const auto& folder : fs::directory_iterator(root, error)) {
        if (!folder.is_directory()) continue;
        const std::string feature = folder.path().filename().string();
        for (const auto& entry : fs::directory_iterator(folder.path(), error)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".sb") continue;
            std::string name = feature + "_" + entry.path().stem().string();
            std::replace_if(
                name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
            programs.push_back({entry.path(), feature.rfind("validate", 0) == 0, name});
        }
    }
    std::sort(programs.begin(), programs.end(), [](const auto& a, const auto& b) { return a.testName < b.testName; });
    return programs;
}

struct ProcessResult {
    std::string standardOutput;
    std::string standardError;
    int exitStatus = -1;
    bool timedOut = false;
};

// Runs a program with the given input, collecting both output streams; killed after `timeout`.
ProcessResult runProcess(const std::vector<std::string>& command, const fs::path& workingDirectory,
                         const std::string& input, std::chrono::seconds timeout)
{
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (chdir(workingDirectory.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    std::signal(SIGPIPE, SIG_IGN);

    ProcessResult result;
    std::size_t written = 0;
    int inputFd = in[1];
    if (input.empty()) {
        close(inputFd);
        inputFd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            result.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        std::vector<pollfd> fds;
        if (outOpen) fds.push_back({out[0], POLLIN, 0});
        if (errOpen) fds.push_back({err[0], POLLIN, 0});
        if (inputFd >= 0) fds.push_back({inputFd, POLLOUT, 0});
        if (poll(fds.data(), fds.size(), static_cast<int>(remaining.count())) < 0) continue;
        for (const auto& fd : fds) {
            if (fd.revents == 0) continue;
            if (fd.fd == inputFd) {
                const ssize_t n = write(inputFd, input.data() + written, input.size() - written);
                if (n > 0) written += static_cast<std::size_t>(n);
                if (n < 0 || written == input.size()) {
                    close(inputFd);
                    inputFd = -1;
                }
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fd.fd, buffer, sizeof buffer);
            std::string& target = fd.fd == out[0] ? result.standardOutput : result.standardError;
            if (n > 0) {
                target.append(buffer, static_cast<std::size_t>(n));
            } else {
                (fd.fd == out[0] ? outOpen : errOpen) = false;
            }
        }
    }
    if (inputFd >= 0) close(inputFd);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void PrintTo(const ProgramCase& program, std::ostream* out) { *out << program.path.string(); }

class LanguageProgram : public testing::TestWithParam<ProgramCase> { };

TEST_P(LanguageProgram, MeetsItsExpectations)
{
    const ProgramCase& program = GetParam();
    const std::string source = readFile(program.path);
    const ProgramExpectations expectations = readExpectations(source);

    if (program.validateOnly) {
        const auto diagnostics = BasicInterpreter::validate(source, expectations.sourceName);
        ASSERT_LE(diagnostics.size(), 1u);
        if (expectations.error) {
            ASSERT_EQ(diagnostics.size(), 1u) << "expected: " << *expectations.error;
            const std::string reportLine = firstLine(diagnostics[0].description());
            EXPECT_TRUE(errorMatches(reportLine, *expectations.error))
                << "expected: " << *expectations.error << "\n  actual: " << reportLine;
        } else {
            EXPECT_TRUE(diagnostics.empty()) << diagnostics[0].description();
        }
        return;
    }

    const std::string runner = ORV_SBRUN_PATH;
    if (runner.empty()) GTEST_SKIP() << "the headless runner is not built";
    std::vector<std::string> command = {runner, "--source-name", expectations.sourceName};
    for (const auto& argument : expectations.arguments) {
        command.push_back("--arg");
        command.push_back(argument);
    }
    command.push_back(program.path.string());
    std::string input;
    for (const auto& line : expectations.input) input += line + "\n";
    const ProcessResult result = runProcess(command, program.path.parent_path(), input, std::chrono::seconds(120));
    ASSERT_FALSE(result.timedOut) << "the program did not end within 120 seconds";

    std::string expectedOutput;
    for (const auto& line : expectations.output) expectedOutput += line + "\n";
    EXPECT_EQ(result.standardOutput, expectedOutput) << "exit status " << result.exitStatus << "\n"
                                                     << result.standardError;
    // sbrun exits 1 when the run ends with a diagnostic, 0 otherwise.
    EXPECT_EQ(result.exitStatus, expectations.error ? 1 : 0) << result.standardError;
    const std::string errorLine = firstLine(result.standardError);
    if (expectations.error) {
        EXPECT_TRUE(errorMatches(errorLine, *expectations.error))
            << "expected: " << *expectations.error << "\n  actual: " << result.standardError;
    } else {
        EXPECT_TRUE(errorLine.rfind("Error at ", 0) != 0) << result.standardError;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, LanguageProgram, testing::ValuesIn(collectPrograms()),
                         [](const testing::TestParamInfo<ProgramCase>& p) { return p.param.testName; });

} // namespace
