#pragma once
// The namespaces that reach the desktop from the running process: Network, System, Audio and
// Clipboard, as composites built anew for every run.
#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <array>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

struct BasicPlatformLibraryProviders {
    BasicPlatformLibraryProviders() = delete;

    static constexpr std::array<std::string_view, 4> namespaces = {"Network", "System", "Audio", "Clipboard"};

    // Network requests end when `cancellation` (may be null) is set.
    static std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>
    make(const std::filesystem::path& workingDirectory,
         std::shared_ptr<const BasicExecutionCancellation> cancellation = nullptr);
};
