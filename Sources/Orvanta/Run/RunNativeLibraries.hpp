#pragma once
// The native-library step of a run: installs the first-party System package when the program
// uses it, picks the enabled installed libraries the program references and loads them. One
// implementation is installed for the whole application; the present one knows no System
// package resource and no installed library, so it loads nothing and reports nothing.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct RunNativeLibraries {
    // Providers of the System namespace, asked after the built-in System members.
    std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> systemProviders;
    // Every other native provider, in load order.
    std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> otherProviders;
    // The "Native libraries" warning lines.
    std::vector<std::string> failures;
    // The "Orvanta libraries" warning line of a failed System package install (at most one).
    std::vector<std::string> orvantaFailures;
};

class RunNativeLibraryLoader {
public:
    virtual ~RunNativeLibraryLoader() = default;
    // Runtime thread. `programText` is the joined source libraries and editor text. Never throws.
    virtual RunNativeLibraries load(std::string_view programText) = 0;

    // The loader of every run; never null.
    static std::shared_ptr<RunNativeLibraryLoader> shared();
    // Replaces it for later runs; null restores the present implementation.
    static void setShared(std::shared_ptr<RunNativeLibraryLoader> loader);

    // Splits providers into those of the System namespace (any letter case) and the others,
    // keeping their order.
    static void splitSystemProviders(std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> providers,
                                     RunNativeLibraries& into);
};
