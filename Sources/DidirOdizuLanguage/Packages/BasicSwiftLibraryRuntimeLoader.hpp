#pragma once
// Opens the compiled library of an installed package in this process (only Brisola does) and
// wraps it as a provider. The library exports ORV_Library_Create, _Destroy, _Call and
// _FreeString and answers JSON bridge requests.
#include <filesystem>
#include <memory>

#include "Core/BasicLibraryRuntimeProvider.hpp"

struct BasicSwiftLibraryRuntimeLoader {
    BasicSwiftLibraryRuntimeLoader() = delete;

    // Throws BasicSwiftLibraryRuntimeError, or the manifest's and metadata's own errors.
    static std::unique_ptr<BasicLibraryRuntimeProvider> load(const std::filesystem::path& package,
                                                             bool approvedForRuntime);
};
