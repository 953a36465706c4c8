/*
 * Defaults for providers without properties: reads find nothing and writes are unhandled.
 */
#include "Core/BasicLibraryRuntimeProvider.hpp"

std::optional<BasicRuntimeValue> BasicLibraryRuntimeProvider::value(const std::string&) { return std::nullopt; }

bool BasicLibraryRuntimeProvider::setValue(const BasicRuntimeValue&, const std::string&) { return false; }
