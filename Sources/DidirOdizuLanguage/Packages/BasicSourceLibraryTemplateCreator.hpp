#pragma once
// Writes the starter .sblib package of the library workshop.
#include <filesystem>
#include <string_view>

struct BasicSourceLibraryTemplateCreator {
    BasicSourceLibraryTemplateCreator() = delete;

    // Creates "<folder>/Extensions/<namespace>.sblib" with a manifest, Sources/Library.sb,
    // Examples/Usage.sb and README.md, validates it and returns it. Nothing stays behind on
    // failure. Throws BasicSourceLibraryError or BasicPlatformError.
    static std::filesystem::path create(std::string_view name, std::string_view namespaceName,
                                        const std::filesystem::path& folder);
};
