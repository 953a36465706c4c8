#pragma once
// Runs one tool of the native package workflow (swiftc, swift, uname, a signing tool) through
// /usr/bin/env and returns its exit status with its standard output and standard error together.
#include <filesystem>
#include <string>
#include <vector>

struct BasicSwiftToolRun {
    int status = 0; // the exit status, or the signal number when the tool was killed
    std::string output;
};

namespace BasicSwiftToolRunner {

// The output is captured in a log made exclusively in the private temporary folder, which is
// closed and removed on every path. Waits without a time-out: callers keep it off the GUI
// thread. Throws BasicSwiftLibraryError (no log) or BasicPlatformError (the tool did not start).
BasicSwiftToolRun run(const std::string& tool, const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingDirectory);

} // namespace BasicSwiftToolRunner
