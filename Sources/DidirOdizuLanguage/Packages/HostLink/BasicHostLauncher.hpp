#pragma once
// Starts one Brisola process for one library session: a private 0700 folder (its HOME and
// TMPDIR), one end of a socketpair as descriptor 3 and nothing else open, an environment cleared
// but for the locale, and bubblewrap around it where bubblewrap works. The process ends when the
// link is closed; the folder is removed after the process is reaped.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

class BasicHostProcess {
public:
    ~BasicHostProcess();
    BasicHostProcess(const BasicHostProcess&) = delete;
    BasicHostProcess& operator=(const BasicHostProcess&) = delete;

    // The application's end of the link; the caller reads the hello from it.
    int link() const { return link_; }
    // Hands the link over (to a BasicHostLink, which then owns and closes it).
    int releaseLink();
    pid_t pid() const { return pid_; }
    const std::filesystem::path& folder() const { return folder_; }
    bool wrappedByBubblewrap() const { return wrapped_; }
    // Ends the process at once (SIGKILL) and reaps it; later calls do nothing.
    void terminate();
    // The first line the process wrote to its error output (its refusal, when it refused).
    std::string failureLine();

private:
    friend struct BasicHostLauncher;
    BasicHostProcess() = default;

    pid_t pid_ = -1;
    int link_ = -1;
    int errorOutput_ = -1;
    bool wrapped_ = false;
    std::filesystem::path folder_;
};

struct BasicHostLauncher {
    struct Options {
        std::filesystem::path executable;
        // Extra folders the process may read (install and toolchain runtime folders).
        std::vector<std::filesystem::path> readOnlyFolders;
        std::optional<std::filesystem::path> swiftRuntimeFolder;
        // False keeps bubblewrap out even where it works (Landlock must then be available).
        bool allowBubblewrap = true;
    };

    // Throws std::runtime_error when the folder, the socketpair or the process cannot be made.
    static std::unique_ptr<BasicHostProcess> launch(const Options& options);
    // True when `bwrap --ro-bind / / true` works here.
    static bool bubblewrapWorks();
};
