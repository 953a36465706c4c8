/*
 * Starts the host process for one library session and owns it until it is gone. `launch` makes a
 * 0700 folder with mkdtemp, a close-on-exec socketpair and pipe, and an environment of the locale
 * variables plus HOME and TMPDIR set to that folder. It then spawns the executable, directly or
 * under bwrap, with the child's socket end on descriptor 3 and the pipe on descriptor 2. The
 * returned process keeps the parent's ends, the pid and the folder. `releaseLink`, `failureLine`
 * and `terminate` act on those, and the destructor closes the link, reaps the child (killing it
 * after ten seconds) and removes the folder.
 */
#include "Packages/HostLink/BasicHostLauncher.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Foundation/BasicTemporaryFolder.hpp"

// The application's environment, which `localeEnvironment` scans; the child never inherits it
// whole.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// An absolute path, because posix_spawn does not search PATH; both the access check and argv[0] of
// every wrapped start use it.
constexpr const char* bubblewrap = "/usr/bin/bwrap";

// Spawns `arguments` with descriptor 3 = `link` (when given), 2 = `errorOutput`, 0 and 1 on
// /dev/null, and every other descriptor closed.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int link,
            int errorOutput)
{
    // The child runs these actions in order: it opens 0 and 1, duplicates 2 and 3, then closes the
    // rest. The duplicates are made without close-on-exec, so they survive exec even though the
    // parent's ends carry O_CLOEXEC.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errorOutput >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorOutput, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (link >= 0) posix_spawn_file_actions_adddup2(&actions, link, 3);
    // Runs after the dup2 steps so that 3 (or 2 without a link) is kept; every higher descriptor
    // the application had open is closed in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, link >= 0 ? 4 : 3);
    std::vector<char*> argv;
    // The pointers stay valid because `arguments` and `environment` outlive the call; both arrays
    // end with the nullptr that argv and envp need. `arguments` must not be empty.
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn reports failure through its return value, not errno, so that value is what
    // strerror is given.
    const int status = posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0)
        throw std::runtime_error("The native library host could not be started: " + std::string(std::strerror(status)));
    return pid;
}

// Keeps only the entries starting with LANG=, LC_ or LANGUAGE=; for example LC_ALL=C is kept and
// PATH=… is dropped.
std::vector<std::string> localeEnvironment()
{
    std::vector<std::string> kept;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("LANG=") || text.starts_with("LC_") || text.starts_with("LANGUAGE="))
            kept.emplace_back(text);
    }
    return kept;
}

} // namespace

// Any failure counts as "does not work": a binary that cannot be executed, a start that throws, or
// a nonzero exit. The probe binds / read-only, runs /bin/true with an empty environment and no
// link, and sends stderr to /dev/null.
bool BasicHostLauncher::bubblewrapWorks()
{
    if (::access(bubblewrap, X_OK) != 0) return false;
    try {
        const pid_t pid = spawn({bubblewrap, "--ro-bind", "/", "/", "/bin/true"}, {}, -1, -1);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<BasicHostProcess> BasicHostLauncher::launch(const Options& options)
{
    std::unique_ptr<BasicHostProcess> process(new BasicHostProcess());
    // mkdtemp rewrites the XXXXXX in place inside `pattern` and creates the folder with mode 0700.
    // Once `folder_` is set, any later throw lets `process`'s destructor remove the folder.
    std::string pattern = (BasicTemporaryFolder::privateFolder() / "brisola-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("The native library host's folder could not be made: " +
                                 std::string(std::strerror(errno)));
    process->folder_ = pattern;

    int ends[2];
    // The parent's ends are close-on-exec so they leak into no other child; the host gets its end
    // only through the dup2 to 3.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("The native library host's link could not be made.");
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw std::runtime_error("The native library host's error output could not be made.");
    }
    // Stored only after both the socketpair and the pipe exist, so the early error paths close the
    // ends by hand and the destructor never closes them twice.
    process->link_ = ends[0];
    process->errorOutput_ = errorPipe[0];

    std::vector<std::string> environment = localeEnvironment();
    environment.push_back("HOME=" + process->folder_.string());
    environment.push_back("TMPDIR=" + process->folder_.string());
    if (options.swiftRuntimeFolder)
        environment.push_back("ORV_SWIFT_RUNTIME_FOLDER=" + options.swiftRuntimeFolder->string());

    std::vector<std::string> arguments;
    // Falls back to running the executable unwrapped when bubblewrap is not allowed or the probe
    // fails; only the wrapped start gets ORV_BRISOLA_BUBBLEWRAP=1 in its environment.
    process->wrapped_ = options.allowBubblewrap && bubblewrapWorks();
    if (process->wrapped_) {
        environment.push_back("ORV_BRISOLA_BUBBLEWRAP=1");
        // The child gets new namespaces of every kind (network included), dies with the
        // application, gets a new session and has all capabilities dropped.
        arguments = {bubblewrap, "--unshare-all", "--die-with-parent", "--new-session", "--cap-drop", "ALL"};
        // The fresh /tmp comes first, so that install folders beneath it stay visible.
        arguments.insert(arguments.end(), {"--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp"});
        // The install folder: the executable's own and the libraries beside it.
        std::vector<fs::path> readOnly = {"/usr", "/etc", options.executable.parent_path(),
                                          options.executable.parent_path().parent_path() / "lib"};
        // On a merged-/usr system, /lib and the others are symlinks such as /lib → usr/lib.
        // Recreating the link reaches the /usr that is already bound, while a real directory is
        // bound read-only instead.
        for (const char* merged : {"/lib", "/lib64", "/bin", "/sbin"})
            if (fs::is_symlink(merged))
                arguments.insert(arguments.end(), {"--symlink", fs::read_symlink(merged).string(), merged});
            else if (fs::exists(merged))
                readOnly.emplace_back(merged);
        readOnly.insert(readOnly.end(), options.readOnlyFolders.begin(), options.readOnlyFolders.end());
        if (options.swiftRuntimeFolder) readOnly.push_back(*options.swiftRuntimeFolder);
        // Skips folders that do not exist, so a missing install or runtime folder does not stop
        // the start.
        for (const auto& folder : readOnly)
            if (fs::exists(folder)) arguments.insert(arguments.end(), {"--ro-bind", folder.string(), folder.string()});
        // The private folder is the only writable bind, at the same path so HOME and TMPDIR still
        // point at it. It comes after the tmpfs on /tmp, so it stays visible even when it lies
        // beneath /tmp.
        arguments.insert(arguments.end(), {"--bind", process->folder_.string(), process->folder_.string()});
        arguments.insert(arguments.end(), {"--", options.executable.string()});
    } else {
        arguments = {options.executable.string()};
    }
    // The parent closes the child's socket end and the pipe's write end on both paths. If the
    // parent kept them, it would never see end of file on the link or on the error output after
    // the child exits.
    try {
        process->pid_ = spawn(arguments, environment, ends[1], errorPipe[1]);
    } catch (...) {
        ::close(ends[1]);
        ::close(errorPipe[1]);
        throw;
    }
    ::close(ends[1]);
    ::close(errorPipe[1]);
    return process;
}

// Returns the descriptor and leaves -1 behind, so the destructor no longer closes it.
int BasicHostProcess::releaseLink() { return std::exchange(link_, -1); }

// Reads until a newline arrives, each poll waiting at most 5 s, and stops at a time-out, end of
// file or a read error. It returns the text before the first newline, or all of it when none came;
// "refused\nmore" gives "refused", and the rest is discarded.
std::string BasicHostProcess::failureLine()
{
    std::string text;
    char buffer[512];
    pollfd ready{errorOutput_, POLLIN, 0};
    while (text.find('\n') == std::string::npos && ::poll(&ready, 1, 5000) == 1) {
        const ssize_t got = ::read(errorOutput_, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text.substr(0, text.find('\n'));
}

void BasicHostProcess::terminate()
{
    // Guards against kill(0) and kill(-1), which would signal whole process groups.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) { }
    pid_ = -1;
}

// Closes the link first so the host sees end of file and can exit. It then polls every 5 ms with
// WNOHANG for up to 10 s, after which it sends SIGKILL and waits. The folder is removed only after
// reaping, and through an error_code so the destructor never throws.
BasicHostProcess::~BasicHostProcess()
{
    if (link_ >= 0) ::close(link_);
    if (pid_ > 0) {
        // Brisola ends at end of file; a process that does not is ended after a while.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (errorOutput_ >= 0) ::close(errorOutput_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}
