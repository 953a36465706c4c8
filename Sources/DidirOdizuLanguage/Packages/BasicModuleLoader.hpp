#pragma once
// Finds and reads the .sb modules that an Import names inside the project folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct BasicModuleLoader {
    BasicModuleLoader() = delete;

    // The most distinct modules one run may import.
    static constexpr int maximumImportedModules = 64;
    // The largest module source, in bytes.
    static constexpr std::uintmax_t maximumSourceBytes = 2'097'152;

    // The standardised, link-resolved path of the module `name` names, or nothing when the name
    // names no module (including names with an extension other than .sb, left to the
    // source-library loader). Every candidate must stay inside `projectDirectory` after its
    // symbolic links are resolved. Throws BasicModuleError.
    static std::optional<std::filesystem::path> resolve(std::string_view name,
                                                        const std::filesystem::path& importerDirectory,
                                                        const std::filesystem::path& projectDirectory);

    // The whole text of a module file, untrimmed. Throws BasicModuleError (too large, not UTF-8,
    // blank) or BasicPlatformError when the file cannot be read.
    static std::string readSource(const std::filesystem::path& path);

    // The texts of every module the program imports, directly or through other modules, each
    // once where first met (depth first, a module before its own imports), joined with one blank
    // line; empty when there are none. Names that find no module are skipped. Throws what
    // resolve and readSource throw, and tooManyModules past `maximumModules` distinct modules.
    static std::string importedSourceText(std::string_view programText, const std::filesystem::path& projectDirectory,
                                          int maximumModules);

    // Absolute, lexically normalised, symbolic links resolved, without a trailing separator.
    static std::filesystem::path standardizedResolvedPath(const std::filesystem::path& path);
    // Absolute and lexically normalised, without a trailing separator.
    static std::filesystem::path standardizedPath(const std::filesystem::path& path);
};
