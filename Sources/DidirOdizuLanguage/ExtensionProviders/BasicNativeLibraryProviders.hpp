#pragma once
// The built-in extension providers of one run: one provider per canonical namespace, most of
// them composites over the community extensions that answer for it.
#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct BasicGraphicsEvent;
class BasicGameControllerState;

struct BasicNativeLibraryProviders {
    BasicNativeLibraryProviders() = delete;

    // The canonical namespaces, in the order of the providers that make returns.
    static constexpr std::array<std::string_view, 18> namespaces = {
        "Arrays",  "Colors", "Math",      "Text",     "Files",  "DateTime",   "Data",         "System",         "Mouse",
        "Network", "Audio",  "Clipboard", "Keyboard", "Serial", "GameWindow", "GameControls", "GameController", "Sort"};

    // Fresh providers for one run, one per entry of `namespaces`, in that order. A null
    // controller state gives the GameController namespace an empty state of its own;
    // `additionalSystemProviders` are asked last in the System namespace. Members that wait
    // (a serial Read) give up when the run's `cancellation` is set. Never fails.
    static std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>
    make(const std::filesystem::path& workingDirectory,
         std::function<void(const BasicGraphicsEvent&)> graphicsWindowHandler,
         std::shared_ptr<BasicGameControllerState> controllerState,
         const std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>& additionalSystemProviders,
         std::shared_ptr<const BasicExecutionCancellation> cancellation = nullptr);

    // The lower-cased member names that the providers of a canonical namespace answer from
    // their member rows (any case); empty for a namespace whose providers list none.
    static std::vector<std::string> memberNames(std::string_view namespaceName);
};
