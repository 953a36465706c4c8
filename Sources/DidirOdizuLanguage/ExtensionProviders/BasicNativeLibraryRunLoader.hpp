#pragma once
// The native-library step of a run, shared by the application and the headless runner: installs
// the first-party System package when the program uses System, selects the enabled installed
// libraries the program references (never one that would shadow a built-in namespace other than
// System), and loads each in its own Brisola. Problems become warning lines; it never throws.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/BasicLibraryRuntimeProvider.hpp"
#include "Packages/HostLink/BasicNativeLibraryCapabilityBroker.hpp"
#include "Packages/HostLink/BasicSwiftLibraryXPCBroker.hpp"

struct BasicNativeLibraryRunLoad {
    // Providers of the System namespace (asked after the built-in System members), then the rest.
    std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> systemProviders;
    std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> otherProviders;
    // The "Native libraries" warning lines.
    std::vector<std::string> failures;
    // The "Orvanta libraries" warning line of a System package that could not be installed.
    std::vector<std::string> orvantaFailures;
};

struct BasicNativeLibraryRunLoader {
    BasicNativeLibraryRunLoader() = delete;

    struct Options {
        // Absent: the default store folder.
        std::optional<std::filesystem::path> storeDirectory;
        // Absent: systemResourcePackage().
        std::optional<std::filesystem::path> systemResourcePackage;
        BasicSwiftLibraryXPCBroker::Options link;
        // None: every capability request is refused ("no active OS capability consent handler").
        BasicNativeLibraryCapabilityHandler capabilityHandler;
    };

    // `programText`: the imported modules' text and the program text, joined.
    static BasicNativeLibraryRunLoad load(std::string_view programText, const Options& options);

    // share/orvanta/NativeLibraries/SystemOSSDK.swlib beside the running executable's folder,
    // when it exists.
    static std::optional<std::filesystem::path> systemResourcePackage();
};
