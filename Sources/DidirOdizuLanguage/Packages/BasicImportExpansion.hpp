#pragma once
// Import expansion is BasicInterpreter::expandImports (declared in BasicInterpreter.hpp,
// defined in BasicImportExpansion.cpp):
//
//   static BasicStatementList BasicInterpreter::expandImports(
//       BasicStatementList statements,
//       const std::filesystem::path& projectDirectory,
//       const std::filesystem::path& importerDirectory,
//       const std::optional<std::filesystem::path>& libraryDirectory,
//       std::set<std::string>& importedPackages,
//       std::set<std::string>& importedModules,
//       const std::set<std::string>& importStack);
//
// It replaces every Import of the list itself (not those inside blocks) by a module statement
// or by the statements of a source library. It throws a BasicLanguageError, or a
// BasicModuleError when the module resolver rejects an Import written in `statements` itself.
#include "Core/BasicInterpreter.hpp"
#include "Packages/BasicModuleError.hpp"
#include <string>
#include <string_view>

namespace BasicImportExpansion {

// The key under which a source library handed to a run as an imported unit is counted among the
// run's imported packages, so that an Import of the same library does not include it again.
std::string importedUnitKey(std::string_view namespaceName);

} // namespace BasicImportExpansion
