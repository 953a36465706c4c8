#pragma once
// The DateTime, Sort and Files composites of the date, sorting and CSV file extensions.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <array>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

struct BasicExpandedUtilityProviders {
    BasicExpandedUtilityProviders() = delete;

    static constexpr std::array<std::string_view, 3> namespaces = {"DateTime", "Sort", "Files"};

    // Fresh composites in the order of `namespaces`.
    static std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>
    make(const std::filesystem::path& workingDirectory);
};
