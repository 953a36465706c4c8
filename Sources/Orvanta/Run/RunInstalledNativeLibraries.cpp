/*
 * Keeps the loader options behind a mutex, so the capability handler can be set from any thread
 * while runs load libraries.
 */
#include "Run/RunInstalledNativeLibraries.hpp"

RunInstalledNativeLibraries::RunInstalledNativeLibraries(BasicNativeLibraryRunLoader::Options options)
    : options_(std::move(options))
{
}

void RunInstalledNativeLibraries::setCapabilityHandler(BasicNativeLibraryCapabilityHandler handler)
{
    std::lock_guard guard(lock_);
    options_.capabilityHandler = std::move(handler);
}

RunNativeLibraries RunInstalledNativeLibraries::load(std::string_view programText)
{
    // The options are copied under the lock and the load runs unlocked, so a handler set during a
    // run applies from the next run on.
    BasicNativeLibraryRunLoader::Options options;
    {
        std::lock_guard guard(lock_);
        options = options_;
    }
    auto loaded = BasicNativeLibraryRunLoader::load(programText, options);
    RunNativeLibraries result;
    result.systemProviders = std::move(loaded.systemProviders);
    result.otherProviders = std::move(loaded.otherProviders);
    result.failures = std::move(loaded.failures);
    result.orvantaFailures = std::move(loaded.orvantaFailures);
    return result;
}
