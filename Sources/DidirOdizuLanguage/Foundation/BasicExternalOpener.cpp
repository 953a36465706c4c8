/*
 * Finds xdg-open by walking PATH and starts it with posix_spawn on one target. Descriptors above
 * standard error are closed and the child gets a new process group. A detached thread then waits
 * for the child so it is reaped, while the caller returns at once.
 */
#include "Foundation/BasicExternalOpener.hpp"

#include "Foundation/BasicPlatformError.hpp"

#include <cstdlib>
#include <string_view>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace BasicExternalOpener {

std::string openerPath()
{
    const char* path = std::getenv("PATH");
    // With no PATH set, a fixed list of system folders is searched instead.
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // Only absolute entries: an empty or relative one would mean the current folder.
        if (!folder.empty() && folder.front() == '/') {
            // The first entry holding a regular, executable file wins; for PATH
            // "/opt/bin:/usr/bin" with xdg-open only in /usr/bin, the result is
            // "/usr/bin/xdg-open".
            std::string candidate = std::string(folder) + "/xdg-open";
            struct stat info { };
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

Outcome open(const std::string& target)
{
    const std::string opener = openerPath();
    if (opener.empty()) return Outcome::openerMissing;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The opener gets its own process group, so a Stop signal aimed at us does not reach it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own process ID its group ID.
    posix_spawnattr_setpgroup(&attributes, 0);

    // The arguments are copied into owned strings because posix_spawn takes non-const char
    // pointers.
    std::string argument0 = "xdg-open";
    std::string argument1 = target;
    char* arguments[] = {argument0.data(), argument1.data(), nullptr};
    pid_t child = 0;
    const int status = ::posix_spawn(&child, opener.c_str(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number instead of setting errno, so that value goes into the
    // error.
    if (status != 0) throw BasicPlatformError("Could not start " + opener, status);

    std::thread([child] {
        int ignored = 0;
        while (::waitpid(child, &ignored, 0) < 0 && errno == EINTR) { }
    }).detach();
    return Outcome::started;
}

} // namespace BasicExternalOpener
