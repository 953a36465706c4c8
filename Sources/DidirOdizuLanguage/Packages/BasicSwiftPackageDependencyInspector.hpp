#pragma once
// Reviews the `.package(…)` declarations of a native package's Package.swift before it may be
// linked into Brisola. Textual only: no tool runs, nothing is fetched. Fails closed.
#include "Packages/BasicSwiftPackageDependencyInspection.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct BasicSwiftPackageDependencyInspector {
    BasicSwiftPackageDependencyInspector() = delete;

    // One record per declaration, in manifest order; one `unresolved` record about the manifest
    // when the package or its manifest cannot be verified. Never throws. `progress` is called on
    // the calling thread.
    static std::vector<BasicSwiftPackageDependencyInspection>
    dependencies(const std::filesystem::path& package, const std::optional<std::filesystem::path>& projectRoot,
                 const std::optional<std::filesystem::path>& dependencyResolutionBase,
                 const std::function<void(const std::string&)>& progress);
};
