/*
 * Replaces each top-level Import in a parsed statement list with the code it names, recursing into
 * each imported unit. The module resolver is asked first. A resolved file becomes one module
 * statement wrapping its expanded body; otherwise the name is looked up as an installed source
 * library, whose expanded statements are spliced in place. importedModules and importedPackages
 * are shared by the whole recursion and let each unit in only once. importStack is copied per
 * branch and holds only the current chain, so a unit that reaches itself is reported as circular.
 * Failures other than language errors are reported at the Import that pulled the unit in.
 */
#include "Packages/BasicImportExpansion.hpp"

#include "Core/BasicLanguageError.hpp"
#include "Core/BasicParser.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicModuleError.hpp"
#include "Packages/BasicModuleLoader.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"

namespace fs = std::filesystem;

namespace {

// Holds references to the caller's arguments, so it is valid only during one basicExpandImports
// call; each recursion level builds its own.
struct ImportExpansion {
    const fs::path& projectDirectory;
    const std::optional<fs::path>& libraryDirectory;
    std::set<std::string>& importedPackages;
    std::set<std::string>& importedModules;
};

// An error at the Import's name token, spelled as the keyword so the diagnostic reads naturally.
BasicLanguageError errorAt(const BasicImportLibraryStatement& import, const BasicSourceName& sourceName,
                           std::string message)
{
    // A synthetic identifier token carries the Import's line and column, so the diagnostic points
    // at the Import.
    return BasicLanguageError(std::move(message),
                              BasicToken::identifier("Import", import.line, import.column, sourceName));
}

// Parses and expands an imported unit. Language errors keep their own position; anything else
// is reported at the Import that pulled the unit in.
BasicStatementList expandImportedUnit(const ImportExpansion& expansion, const BasicImportLibraryStatement& import,
                                      const BasicSourceName& importerSourceName, const std::string& source,
                                      const std::string& unitName, const fs::path& unitDirectory,
                                      const std::set<std::string>& importStack, const std::string& unitPath)
{
    try {
        // The unit is parsed under its own source name (module file name or library namespace), so
        // its errors point into it.
        BasicStatementList statements = BasicParser::parseSource(source, BasicSourceName(unitName));
        // Copied rather than shared, so sibling imports do not see each other's paths; only
        // ancestors count as a cycle.
        std::set<std::string> stack = importStack;
        stack.insert(unitPath);
        return basicExpandImports(std::move(statements), expansion.projectDirectory, unitDirectory,
                                  expansion.libraryDirectory, expansion.importedPackages, expansion.importedModules,
                                  stack);
    } catch (const BasicLanguageError&) {
        // Rethrown unchanged, so positions inside the imported unit survive.
        throw;
    } catch (const std::exception& error) {
        throw errorAt(import, importerSourceName, error.what());
    }
}

void expandModule(const ImportExpansion& expansion, const BasicStatement& statement,
                  const BasicImportLibraryStatement& import, const fs::path& moduleURL,
                  const std::set<std::string>& importStack, BasicStatementList& result)
{
    const BasicSourceName& sourceName = statement.location.sourceName;
    const std::string path = moduleURL.string();
    const std::string fileName = moduleURL.filename().string();
    // This runs before the duplicate check, because a unit on the current chain is already in
    // importedModules and would otherwise be skipped silently instead of reported.
    if (importStack.count(path))
        throw errorAt(import, sourceName, "Circular module import detected for '" + fileName + "'.");
    // A module already included anywhere in the run adds nothing here.
    if (!expansion.importedModules.insert(path).second) return;
    // Counted after insertion, so the first distinct module beyond the limit throws.
    if (expansion.importedModules.size() > static_cast<std::size_t>(BasicModuleLoader::maximumImportedModules))
        throw errorAt(import, sourceName, BasicModuleError::description(BasicModuleError::Kind::tooManyModules));

    std::string source;
    try {
        source = BasicModuleLoader::readSource(moduleURL);
    } catch (const std::exception& error) {
        throw errorAt(import, sourceName, error.what());
    }
    BasicStatementList body =
        expandImportedUnit(expansion, import, sourceName, source, fileName, moduleURL.parent_path(), importStack, path);
    // The module is named by the file's stem, so "Shapes.sb" becomes a module "Shapes" located at
    // the Import.
    result.push_back(
        std::make_unique<BasicModuleStatement>(statement.location, moduleURL.stem().string(), std::move(body)));
}

void expandLibrary(const ImportExpansion& expansion, const BasicStatement& statement,
                   const BasicImportLibraryStatement& import, const std::set<std::string>& importStack,
                   BasicStatementList& result)
{
    const BasicSourceName& sourceName = statement.location.sourceName;
    // A name that did not resolve as a module can only be a library, which needs a library
    // directory.
    if (!expansion.libraryDirectory)
        throw errorAt(import, sourceName,
                      "Import '" + import.name +
                          "' did not resolve to a project .sb module or an installed .sblib package.");

    BasicImportedSourceLibraryPackage package;
    try {
        package = BasicSourceLibraryLoader::importedPackage(import.name, *expansion.libraryDirectory);
    } catch (const std::exception& error) {
        throw errorAt(import, sourceName, error.what());
    }
    // A library already given to the run as an imported unit is skipped under its namespace key.
    if (expansion.importedPackages.count(BasicImportExpansion::importedUnitKey(package.manifest.namespaceName))) return;
    // The standardized path is the key, so differently spelled paths to one package match.
    const std::string path = BasicModuleLoader::standardizedPath(package.packageURL).string();
    if (importStack.count(path))
        throw errorAt(import, sourceName,
                      "Circular source-library import detected for '" + package.manifest.namespaceName + "'.");
    if (!expansion.importedPackages.insert(path).second) return;

    BasicStatementList body =
        expandImportedUnit(expansion, import, sourceName, package.source, package.manifest.namespaceName,
                           package.packageURL.parent_path(), importStack, path);
    // A library's statements join the importer's list directly, not wrapped in a module.
    for (BasicStatementPointer& expanded : body) result.push_back(std::move(expanded));
}

} // namespace

// The key is the namespace lower-cased, so "Geo" and "geo" share "unit:geo".
std::string BasicImportExpansion::importedUnitKey(std::string_view namespaceName)
{
    // Package keys are absolute paths, so this form never meets one.
    return "unit:" + BasicUnicode::lowercased(namespaceName);
}

BasicStatementList basicExpandImports(BasicStatementList statements, const fs::path& projectDirectory,
                                      const fs::path& importerDirectory,
                                      const std::optional<fs::path>& libraryDirectory,
                                      std::set<std::string>& importedPackages, std::set<std::string>& importedModules,
                                      const std::set<std::string>& importStack)
{
    const ImportExpansion expansion{projectDirectory, libraryDirectory, importedPackages, importedModules};
    BasicStatementList result;
    // Sized for one output per input; libraries can splice in more.
    result.reserve(statements.size());
    for (BasicStatementPointer& statement : statements) {
        // Only statements of this list are checked; Imports nested inside blocks pass through
        // untouched.
        const auto* import = statement->asIf<BasicImportLibraryStatement>();
        if (!import) {
            result.push_back(std::move(statement));
            continue;
        }
        // A resolver error here is left as it is: it is reported by the caller, or converted at
        // the Import of the unit that pulled this one in.
        const std::optional<fs::path> moduleURL =
            BasicModuleLoader::resolve(import->name, importerDirectory, projectDirectory);
        if (moduleURL)
            expandModule(expansion, *statement, *import, *moduleURL, importStack, result);
        else
            expandLibrary(expansion, *statement, *import, importStack, result);
    }
    return result;
}
