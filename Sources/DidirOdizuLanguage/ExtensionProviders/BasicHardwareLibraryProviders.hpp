#pragma once
// The Keyboard and Serial namespaces of one run.
#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

struct BasicHardwareLibraryProviders {
    BasicHardwareLibraryProviders() = delete;

    static constexpr std::array<std::string_view, 2> namespaces = {"Keyboard", "Serial"};

    // A waiting serial Read ends when `cancellation` is set.
    static std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>
    make(std::shared_ptr<const BasicExecutionCancellation> cancellation = nullptr);
};
