#pragma once
// Brisola confines itself before it reads its first message: it checks its peer, forbids new
// privileges, drops every capability, disables core files, restricts the file system with
// Landlock and the system calls with seccomp. It refuses to run without seccomp, or without
// Landlock unless the launcher wrapped it in bubblewrap.
#include <string>
#include <vector>

namespace BrisolaConfinement {

// The descriptor of the link to the application.
inline constexpr int linkDescriptor = 3;

struct Settings {
    std::string privateFolder; // writable; everything else read-only at most
    std::vector<std::string> readOnlyFolders; // system, install and runtime folders
    bool wrappedByBubblewrap = false;
};

// Applies every layer; returns the names of the layers in force, or throws std::runtime_error
// with one line for the launcher to report.
std::vector<std::string> apply(const Settings& settings);

} // namespace BrisolaConfinement
