/*
 * Spawns the real Brisola binary for each test with a minimal environment, talks frames with it
 * over the parent's end of the link, and collects its exit status and standard error. The
 * constructor sets the descriptor, pid and folder that readFrame, send and waitForExit all use.
 * The destructor closes the link, kills the process if its exit was never collected, and removes
 * both the folder and the error log.
 */
#pragma once
// A real Brisola process for a test: a private 0700 folder, a socketpair whose child end is
// descriptor 3, and helpers to talk frames with a generous ceiling on every wait.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Packages/HostLink/BasicHostLinkFrame.hpp"

extern char** environ;

class BrisolaProcess {
public:
    // Bounds each poll in readFrame and the whole waiting loop in waitForExit.
    static constexpr auto ceiling = std::chrono::seconds(30);

    // `linkKind` SOCK_STREAM gives the normal link; anything else (-1) hands a pipe instead.
    explicit BrisolaProcess(int linkKind = SOCK_STREAM, bool privateFolderMode0700 = true,
                            const std::vector<std::string>& extraEnvironment = {})
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-brisola-test-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        // Passing false adds group read and search, giving a folder that Brisola is expected to
        // refuse.
        if (!privateFolderMode0700)
            std::filesystem::permissions(folder_,
                                         std::filesystem::perms::group_read | std::filesystem::perms::group_exec,
                                         std::filesystem::perm_options::add);
        int ends[2];
        // CLOEXEC keeps both original ends out of the child; only the copy made on descriptor 3
        // survives, because dup2 clears the flag on its copy. In the pipe case the parent keeps
        // the read end.
        if (linkKind == SOCK_STREAM)
            EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        else
            EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        parentEnd_ = ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        const std::string tmp = "TMPDIR=" + folder_.string();
        const std::string home = "HOME=" + folder_.string();
        char* arguments[] = {const_cast<char*>(ORV_BRISOLA_PATH), nullptr};
        // The child gets only these variables, not the test's environment; TMPDIR and HOME both
        // point at the private folder.
        std::vector<char*> environment = {const_cast<char*>(tmp.c_str()), const_cast<char*>(home.c_str()),
                                          const_cast<char*>("LC_ALL=C.UTF-8")};
        for (const auto& entry : extraEnvironment) environment.push_back(const_cast<char*>(entry.c_str()));
        environment.push_back(nullptr);
        // The log sits next to the folder, not in it, e.g. orv-brisola-test-AbC123.stderr, so
        // listings of the folder see only what Brisola left there.
        const std::string errorLog = (folder_.parent_path() / (folder_.filename().string() + ".stderr")).string();
        stderrPath_ = errorLog;
        posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(::posix_spawn(&pid_, ORV_BRISOLA_PATH, &actions, nullptr, arguments, environment.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
    }

    ~BrisolaProcess()
    {
        closeLink();
        // A child whose status waitForExit has collected is left alone; any other is killed and
        // reaped so no zombie remains.
        if (pid_ > 0 && !exitStatus_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        // Removal errors land in error and are ignored.
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        std::filesystem::remove(stderrPath_, error);
    }

    pid_t pid() const { return pid_; }
    int link() const { return parentEnd_; }
    const std::filesystem::path& folder() const { return folder_; }

    // A second call finds -1 and does nothing. Closing the parent end is how tests tell Brisola to
    // end.
    void closeLink()
    {
        if (parentEnd_ >= 0) ::close(parentEnd_);
        parentEnd_ = -1;
    }

    // The next frame, none at end of file; fails the test when nothing comes within the ceiling.
    std::optional<nlohmann::json> readFrame()
    {
        // A timeout or a poll error fails the test. At end of file poll still reports readiness,
        // and the read's error then gives an empty result.
        pollfd ready{parentEnd_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(ceiling).count())) != 1) {
            ADD_FAILURE() << "Brisola sent nothing within the ceiling";
            return std::nullopt;
        }
        try {
            return BasicHostLinkFrame::read(parentEnd_);
        } catch (const BasicHostLinkError&) {
            return std::nullopt;
        }
    }

    void send(const nlohmann::json& message) { BasicHostLinkFrame::write(parentEnd_, message); }

    // The exit status, waiting up to the ceiling.
    std::optional<int> waitForExit()
    {
        // Polls with WNOHANG every 10 ms until the deadline, and keeps the status so the
        // destructor skips its kill.
        const auto deadline = std::chrono::steady_clock::now() + ceiling;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitStatus_ = status;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "Brisola did not exit within the ceiling";
        return std::nullopt;
    }

    // Reads the whole log; a missing log gives empty text.
    std::string standardError() const
    {
        std::ifstream in(stderrPath_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A field of /proc/<pid>/status, such as "Seccomp".
    std::string statusField(const std::string& name) const
    {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(name + ":", 0) == 0) {
                const auto value = line.find_first_not_of(" \t", name.size() + 1);
                return value == std::string::npos ? std::string() : line.substr(value);
            }
        return {};
    }

private:
    std::filesystem::path folder_;
    std::string stderrPath_;
    int parentEnd_ = -1;
    pid_t pid_ = -1;
    // Set once waitForExit has reaped the child.
    std::optional<int> exitStatus_;
};
