#pragma once
// Providers compiled into Brisola ("linked extensions"), found by namespace.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Core/BasicLibraryRuntimeProvider.hpp"

namespace LinkedExtensionRegistry {

using Factory = std::function<std::unique_ptr<BasicLibraryRuntimeProvider>()>;

// A new provider of that namespace (compared after full lower-casing, no trimming), or none.
std::unique_ptr<BasicLibraryRuntimeProvider> make(std::string_view namespaceName);

// Adds a row at start-up (rows of later parts and of other hosts); the key is lower-cased.
void add(std::string_view namespaceName, Factory factory);

} // namespace LinkedExtensionRegistry
