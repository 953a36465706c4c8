/*
 * Keeps a process-wide table of lower-cased namespace keys and factories, seeded with five
 * built-in providers. make finds a key by exact match after lower-casing and builds a fresh
 * provider; add appends rows. One mutex guards the rows.
 */
#include "LinkedExtensions/LinkedExtensionRegistry.hpp"

#include <mutex>
#include <utility>
#include <vector>

#include "Foundation/BasicUnicode.hpp"
#include "LinkedExtensions/MathHelpers/MathHelpersProvider.hpp"
#include "LinkedExtensions/SVGRenderer/SVGRendererProvider.hpp"
#include "LinkedExtensions/SwiftMath/SwiftMathProvider.hpp"
#include "LinkedExtensions/System/SystemOSSDKProvider.hpp"
#include "LinkedExtensions/ThirdValidation/ThirdValidationProvider.hpp"

namespace LinkedExtensionRegistry {

namespace {

struct Table {
    std::mutex lock;
    std::vector<std::pair<std::string, Factory>> rows = {
        {"mathhelpers", [] { return std::make_unique<MathHelpersProvider>(); }},
        {"swiftmath", [] { return std::make_unique<SwiftMathProvider>(); }},
        {"thirdvalidation", [] { return std::make_unique<ThirdValidationProvider>(); }},
        {"svgrenderer", [] { return std::make_unique<SVGRendererProvider>(); }},
        {"system", [] { return std::make_unique<SystemOSSDKProvider>(); }},
    };
};

Table& table()
{
    // A function-local static is initialised once, on first use, even when several threads call at
    // the same time.
    static Table instance;
    return instance;
}

} // namespace

std::unique_ptr<BasicLibraryRuntimeProvider> make(std::string_view namespaceName)
{
    const std::string key = BasicUnicode::lowercased(namespaceName);
    Factory factory;
    {
        // The factory is copied under the lock and called after it is released, so a factory may
        // itself call add without deadlocking on the non-recursive mutex.
        std::lock_guard guard(table().lock);
        // The first match wins, so a later add with an existing key never takes effect.
        for (const auto& [name, candidate] : table().rows)
            if (name == key) {
                factory = candidate;
                break;
            }
    }
    // An unknown key gives nullptr.
    return factory ? factory() : nullptr;
}

void add(std::string_view namespaceName, Factory factory)
{
    std::lock_guard guard(table().lock);
    table().rows.emplace_back(BasicUnicode::lowercased(namespaceName), std::move(factory));
}

} // namespace LinkedExtensionRegistry
