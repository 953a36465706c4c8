/*
 * Holds the application's single native-library loader in a process-wide slot guarded by one
 * mutex. Until a loader is installed, or after null is set, a loader that returns an empty result
 * fills the slot.
 */
#include "Run/RunNativeLibraries.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <mutex>

namespace {

class NoNativeLibraries : public RunNativeLibraryLoader {
public:
    RunNativeLibraries load(std::string_view) override { return {}; }
};

std::mutex sharedLock;

std::shared_ptr<RunNativeLibraryLoader>& sharedSlot()
{
    static std::shared_ptr<RunNativeLibraryLoader> loader = std::make_shared<NoNativeLibraries>();
    return loader;
}

bool isSystemNamespace(const std::string& name) { return BasicUnicode::lowercased(name) == "system"; }

} // namespace

std::shared_ptr<RunNativeLibraryLoader> RunNativeLibraryLoader::shared()
{
    std::lock_guard lock(sharedLock);
    // Returns a copy of the shared pointer, so a run keeps its loader alive even if setShared
    // replaces it meanwhile.
    return sharedSlot();
}

void RunNativeLibraryLoader::setShared(std::shared_ptr<RunNativeLibraryLoader> loader)
{
    std::lock_guard lock(sharedLock);
    sharedSlot() = loader ? std::move(loader) : std::make_shared<NoNativeLibraries>();
}

void RunNativeLibraryLoader::splitSystemProviders(std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> providers,
                                                  RunNativeLibraries& into)
{
    for (auto& provider : providers) {
        // Null providers are dropped rather than sorted.
        if (!provider) {
            continue;
        }
        (isSystemNamespace(provider->namespaceName()) ? into.systemProviders : into.otherProviders)
            .push_back(std::move(provider));
    }
}
