#pragma once
// Shared projects: the folder of a saved program packed into a ZIP for the registry, and a
// downloaded share checked and installed in the shared-projects folder. No state; every call
// blocks until its file work is done.
//
// Errors: BasicProjectArchiveError for archive faults, BasicPlatformError for file-system
// failures, std::runtime_error for an unreadable manifest, ORVRegistryError (invalidShareCode)
// for a share code that could not name a folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct BasicHydratedProject {
    std::filesystem::path entryPoint; // the program file inside the installed project
    std::string title;
    int fileCount = 0;
};

struct BasicProjectArchive {
    BasicProjectArchive() = delete;

    static constexpr int maximumEntries = 512;
    static constexpr int maximumItems = 512;
    static constexpr std::uint64_t maximumExtractedBytes = 52'428'800;

    // The ZIP bytes of the program's folder, with `currentSource` in place of the saved program
    // file: one top-level folder "Project" holding the copy and ".orv-project.json". Hidden
    // items, symbolic links and the contents of a top-level ".build" or "DerivedData" folder
    // stay out.
    static std::string makeArchive(const std::filesystem::path& projectFile, std::string_view currentSource);

    // Checks, unpacks and installs a downloaded project archive under its share code, replacing
    // an earlier installation of that code. Nothing is installed unless every check passes.
    static BasicHydratedProject hydrate(std::string_view archive, std::string_view code);

    // Installs a single shared program as "<title>.sb" in the folder of its share code.
    static BasicHydratedProject hydrateLegacy(std::string_view source, std::string_view title, std::string_view code);

    // $XDG_DATA_HOME/Orvanta/SharedProjects/<code>.
    static std::filesystem::path installedProjectFolder(std::string_view code);
};
