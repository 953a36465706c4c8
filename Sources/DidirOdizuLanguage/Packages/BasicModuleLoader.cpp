/*
 * Resolves Import names to .sb files inside the project folder, reads them and gathers a program's
 * imports. resolve tries a fixed list of candidate paths. It standardises and link-resolves each
 * one and refuses any that leaves the project before checking whether it exists. readSource bounds
 * and checks the text. importedSourceText finds Import lines with one regex and follows them depth
 * first. It skips modules already seen by their resolved path and joins the texts in the order
 * first met.
 */
#include "Packages/BasicModuleLoader.hpp"
#include "Foundation/BasicFileWriting.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicModuleError.hpp"
#include "Packages/BasicPackageRegex.hpp"

#include <algorithm>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Strips trailing '/' characters but keeps a lone "/"; for example "a/b//" becomes "a/b".
fs::path withoutTrailingSeparator(fs::path path)
{
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return fs::path(text);
}

using BasicFileWriting::isInside;

// Lower-cased extension of the last component, without its dot ("" when there is none).
std::string lowercasedExtension(const fs::path& path)
{
    // The trailing separator is stripped first so that "x.SB/" still yields "sb".
    std::string extension = withoutTrailingSeparator(path).filename().extension().string();
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    return BasicUnicode::lowercased(extension);
}

} // namespace

fs::path BasicModuleLoader::standardizedPath(const fs::path& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    // If the path cannot be made absolute, it is used as given.
    if (error) absolute = path;
    return withoutTrailingSeparator(absolute.lexically_normal());
}

fs::path BasicModuleLoader::standardizedResolvedPath(const fs::path& path)
{
    const fs::path standardized = standardizedPath(path);
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(standardized, error);
    // weakly_canonical resolves links through the existing prefix of the path; on failure or an
    // empty result the unresolved standardised path is kept.
    if (error || resolved.empty()) return standardized;
    return withoutTrailingSeparator(resolved.lexically_normal());
}

std::optional<fs::path> BasicModuleLoader::resolve(std::string_view name, const fs::path& importerDirectory,
                                                   const fs::path& projectDirectory)
{
    const std::string trimmed(BasicUnicode::trimmed(name));
    if (trimmed.empty()) throw BasicModuleError(BasicModuleError::Kind::invalidName);
    // Absolute names and names with backslashes are refused outright, before any candidate is
    // built.
    if (trimmed.front() == '/' || trimmed.find('\\') != std::string::npos)
        throw BasicModuleError(BasicModuleError::Kind::pathOutsideProject);

    const std::string extension = lowercasedExtension(fs::path(trimmed));
    // The extension test ignores case, so "Lib.SB" is a module name; "lib.json" yields nothing and
    // is left to another loader. The extension comes from the last component only.
    if (!extension.empty() && extension != "sb") return std::nullopt;
    // No file name holds a NUL character, and the system would cut the path at it.
    if (trimmed.find('\0') != std::string::npos) return std::nullopt;

    const fs::path project = standardizedResolvedPath(projectDirectory);
    const fs::path importer = standardizedResolvedPath(importerDirectory);

    // For the name "util" imported from /p/src in project /p, the candidates are tried in this
    // order: /p/src/util.sb, /p/src/Modules/util.sb, /p/Modules/util.sb, /p/util.sb. A name
    // containing '/' gets only the first.
    std::vector<fs::path> candidates;
    fs::path relative = withoutTrailingSeparator(importer / trimmed);
    // += appends to the last component without a separator, so "lib/util" becomes
    // ".../lib/util.sb".
    if (extension.empty()) relative += ".sb";
    candidates.push_back(std::move(relative));
    if (trimmed.find('/') == std::string::npos) {
        const std::string fileName = trimmed + ".sb";
        candidates.push_back(importer / "Modules" / fileName);
        candidates.push_back(project / "Modules" / fileName);
        candidates.push_back(project / fileName);
    }

    for (const fs::path& candidate : candidates) {
        const fs::path resolved = standardizedResolvedPath(candidate);
        // The containment test comes before the existence test, so a candidate that escapes the
        // project throws and ends the search even when no file is there.
        if (!isInside(resolved, project)) throw BasicModuleError(BasicModuleError::Kind::pathOutsideProject);

        std::error_code error;
        const fs::file_status status = fs::status(resolved, error);
        // Missing paths, unreadable status and directories move on to the next candidate.
        if (error || !fs::exists(status) || fs::is_directory(status)) continue;

        // The resolved target may have another extension; for example util.sb linking to util.txt
        // throws.
        if (lowercasedExtension(resolved) != "sb") throw BasicModuleError(BasicModuleError::Kind::invalidExtension);
        const std::uintmax_t size = fs::file_size(resolved, error);
        // A failed size query is tolerated here, because readSource bounds the read anyway.
        if (!error && size > maximumSourceBytes) throw BasicModuleError(BasicModuleError::Kind::sourceTooLarge);
        return resolved;
    }
    return std::nullopt;
}

std::string BasicModuleLoader::readSource(const fs::path& path)
{
    // The reader is limited to maximumSourceBytes, and the length is checked again so a text over
    // 2,097,152 bytes is never returned.
    std::string text = BasicBoundedFileReader::read(path, maximumSourceBytes);
    if (text.size() > maximumSourceBytes) throw BasicModuleError(BasicModuleError::Kind::sourceTooLarge);
    // A whitespace-only module counts as invalid, like one that is not UTF-8.
    if (!BasicUnicode::isValidUTF8(text) || BasicUnicode::trimmed(text).empty())
        throw BasicModuleError(BasicModuleError::Kind::invalidSource);
    return text;
}

namespace {

// State for one walk: `visited` holds resolved path strings, and `texts` holds module texts in the
// order first met.
struct ImportCollection {
    const BasicPackageRegex& importLine;
    const fs::path& projectDirectory;
    int maximumModules;
    std::set<std::string> visited;
    std::vector<std::string> texts;

    void visit(std::string_view text, const fs::path& importerDirectory)
    {
        for (const BasicPackageRegex::Match& match : importLine.matches(text)) {
            // Group 0 is the quoted name and group 1 the bare name; only one of them takes part in
            // a match.
            const std::optional<std::string>& name = match.groups[0] ? match.groups[0] : match.groups[1];
            if (!name) continue;
            const std::optional<fs::path> module =
                BasicModuleLoader::resolve(*name, importerDirectory, projectDirectory);
            if (!module) continue;
            const fs::path key = BasicModuleLoader::standardizedResolvedPath(*module);
            // An already visited module is skipped, which also ends cycles such as A importing B
            // importing A.
            if (!visited.insert(key.string()).second) continue;
            // The count is tested after insertion, so with a limit of 64 the 65th distinct module
            // throws; a negative limit acts as 0 and any import throws.
            if (visited.size() > static_cast<std::size_t>(std::max(maximumModules, 0)))
                throw BasicModuleError(BasicModuleError::Kind::tooManyModules);
            texts.push_back(BasicModuleLoader::readSource(*module));
            // The text is copied first: visiting appends to `texts`, which may move it.
            const std::string moduleText = texts.back();
            // A module's own imports resolve against that module's directory.
            visit(moduleText, key.parent_path());
        }
    }
};

} // namespace

std::string BasicModuleLoader::importedSourceText(std::string_view programText, const fs::path& projectDirectory,
                                                  int maximumModules)
{
    // Compiled once: case-insensitive and multi-line, it matches "Import" at a line start after
    // spaces or tabs, followed by a quoted name or a bare name that may contain dots, slashes and
    // hyphens.
    static const BasicPackageRegex importLine(
        R"re((?im)^[ \t]*Import[ \t]+(?:"([^"]+)"|([A-Za-z_][A-Za-z0-9_./-]*)))re");
    ImportCollection collection{importLine, projectDirectory, maximumModules, {}, {}};
    collection.visit(programText, projectDirectory);
    std::string joined;
    for (std::size_t i = 0; i < collection.texts.size(); ++i) {
        // A blank line separates consecutive module texts; no separator comes before the first.
        if (i > 0) joined += "\n\n";
        joined += collection.texts[i];
    }
    return joined;
}
