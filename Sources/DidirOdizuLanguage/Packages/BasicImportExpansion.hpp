#pragma once
// Import expansion: replaces every Import of a statement list itself (not those inside blocks)
// by a module statement or by the statements of a source library, recursively; the two sets
// are shared by all units of one run. Throws a BasicLanguageError, or a BasicModuleError when
// the module resolver rejects an Import written in `statements` itself.
#include "Core/BasicSyntax.hpp"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

BasicStatementList basicExpandImports(BasicStatementList statements, const std::filesystem::path& projectDirectory,
                                      const std::filesystem::path& importerDirectory,
                                      const std::optional<std::filesystem::path>& libraryDirectory,
                                      std::set<std::string>& importedPackages, std::set<std::string>& importedModules,
                                      const std::set<std::string>& importStack);

namespace BasicImportExpansion {

// The key under which a source library handed to a run as an imported unit is counted among the
// run's imported packages, so that an Import of the same library does not include it again.
std::string importedUnitKey(std::string_view namespaceName);

} // namespace BasicImportExpansion
