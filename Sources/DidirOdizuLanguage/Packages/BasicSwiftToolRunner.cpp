/*
 * Runs a named tool through /usr/bin/env in a given folder and returns its status and captured
 * output. Stdin comes from /dev/null, and stdout and stderr both go to one private temporary log
 * file, read back after the child is reaped. ToolLog and SpawnActions release their resources in
 * destructors, so the log is closed and removed and the spawn actions destroyed on every exit,
 * thrown errors included. The status is the exit code, the terminating signal number, or -1.
 */
#include "Packages/BasicSwiftToolRunner.hpp"

#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicTemporaryFolder.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicSwiftLibraryError.hpp"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The most of a tool's output kept; a longer log keeps its beginning.
constexpr std::size_t maximumOutputBytes = 32 * 1024 * 1024;

// The log file: closed and removed however the run ends.
class ToolLog {
public:
    ToolLog()
    {
        try {
            // A random name in the private folder; O_EXCL and O_NOFOLLOW make the open fail rather
            // than reuse an existing file or follow a link.
            path_ = BasicTemporaryFolder::privateFolder() / ("swlib-tool-" + BasicUUID::randomText() + ".log");
        } catch (const std::exception&) {
            throw BasicSwiftLibraryError::invalidPackage("Could not create a temporary Swift tool log.");
        }
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) throw BasicSwiftLibraryError::invalidPackage("Could not create a temporary Swift tool log.");
    }
    ~ToolLog()
    {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    ToolLog(const ToolLog&) = delete;
    ToolLog& operator=(const ToolLog&) = delete;

    int fd() const { return fd_; }

    // pread from offset 0 ignores the file position the child moved to the end.
    std::string contents() const
    {
        std::string text;
        char buffer[65536];
        off_t offset = 0;
        while (text.size() < maximumOutputBytes) {
            const ssize_t count = ::pread(fd_, buffer, sizeof buffer, offset);
            if (count < 0 && errno == EINTR) continue;
            // Any read error other than an interrupt gives empty output rather than a partial log.
            if (count < 0) return {};
            if (count == 0) break;
            text.append(buffer, static_cast<std::size_t>(count));
            offset += count;
        }
        if (text.size() > maximumOutputBytes) text.resize(maximumOutputBytes);
        // Truncation can cut a multi-byte character; invalid sequences are replaced so the result
        // is always valid UTF-8.
        return BasicUnicode::replacingInvalidUTF8(text);
    }

private:
    fs::path path_;
    int fd_ = -1;
};

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

} // namespace

BasicSwiftToolRun BasicSwiftToolRunner::run(const std::string& tool, const std::vector<std::string>& arguments,
                                            const fs::path& workingDirectory)
{
    ToolLog log;
    SpawnActions actions;
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(actions.get(), log.fd(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(actions.get(), log.fd(), STDERR_FILENO);
    ::posix_spawn_file_actions_addchdir_np(actions.get(), workingDirectory.c_str());

    // env searches PATH for `tool`, so the name need not be a full path.
    std::vector<std::string> words{"/usr/bin/env", tool};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into `words`, which must outlive posix_spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawnError = ::posix_spawn(&child, "/usr/bin/env", actions.get(), nullptr, argv.data(), environ);
    if (spawnError != 0) throw BasicPlatformError("Could not start the tool '" + tool + "'", spawnError);

    int waitStatus = 0;
    // An interrupted wait is retried; any other failure throws, leaving the child unreaped.
    while (::waitpid(child, &waitStatus, 0) < 0) {
        if (errno != EINTR) throw BasicPlatformError("Could not wait for the tool '" + tool + "'", errno);
    }
    BasicSwiftToolRun result;
    result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus)
        : WIFSIGNALED(waitStatus)         ? WTERMSIG(waitStatus)
                                          : -1;
    result.output = log.contents();
    return result;
}
