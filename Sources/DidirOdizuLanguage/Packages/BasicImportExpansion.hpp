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

BasicStatementList basicExpandImports(BasicStatementList statements, const std::filesystem::path& projectDirectory,
                                      const std::filesystem::path& importerDirectory,
                                      const std::optional<std::filesystem::path>& libraryDirectory,
                                      std::set<std::string>& importedPackages, std::set<std::string>& importedModules,
                                      const std::set<std::string>& importStack);
