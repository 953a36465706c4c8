#pragma once
// Command-line options of the headless program runner.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SbrunOptions {
    std::string file;
    std::int64_t statementLimit = 2'500'000;
    double timeoutSeconds = 30;
    int depth = 32;
    std::optional<std::string> sourceName;
    std::optional<std::string> workingDirectory;
    std::optional<std::string> sourceLibraryDirectory;
    std::optional<std::string> nativeLibraryDirectory;
    std::vector<std::string> arguments;
    bool keepAlive = false;
    bool stats = false;
    std::optional<std::string> graphicsEventsFile;
    bool validateOnly = false;
};

// Parses argv; on a usage error returns nothing and fills `error`.
std::optional<SbrunOptions> parseSbrunOptions(int argc, char** argv, std::string& error);
extern const char* const sbrunUsage;
