// The source libraries a run loads: referencesNamespace, loadReferenced and loadEnabled.
#include "Packages/BasicSourceLibraryLoader.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicIdentifierRule.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicPackageRegex.hpp"

#include <set>

namespace fs = std::filesystem;

namespace {

// The code of one line: string literals (quotes included) and an apostrophe comment dropped.
std::string codeOfLine(std::string_view line)
{
    // A double quote opens a string, and an apostrophe outside a string ends the line. Inside a
    // string a backslash toggles escaping, so \" does not close the string. For example, PRINT
    // "it's" ' note gives "PRINT  " (two spaces). An unclosed string drops the rest of the line.
    std::string code;
    bool inString = false;
    bool escaped = false;
    for (char c : line) {
        if (!inString) {
            if (c == '"')
                inString = true;
            else if (c == '\'')
                break;
            else
                code += c;
        } else if (c == '\\') {
            escaped = !escaped;
        } else {
            if (c == '"' && !escaped) inString = false;
            escaped = false;
        }
    }
    return code;
}

// Splits only at \n, so a \r stays at the end of its line. Text that ends in \n gives a final
// empty line: "a\n" gives {"a", ""}.
std::vector<std::string_view> linesAtLineFeeds(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Trims space, tab, vertical tab and form feed, but not \r.
std::string_view trimmedBlanks(std::string_view line)
{
    constexpr std::string_view blanks = " \t\v\f";
    const std::size_t first = line.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

// The lower-cased names the program's Import lines give.
std::set<std::string> importedNames(std::string_view programText)
{
    // Case-insensitive; the name is either a quoted string or an identifier. The match is not
    // anchored at the end, so anything after the name is ignored.
    static const BasicPackageRegex importLine(R"re((?i)^Import\s+(?:\"([^\"]+)\"|()re" +
                                              std::string(BasicIdentifierRule::pattern) + "))");
    static const BasicPackageRegex keyword(R"re((?i)^Import\s+)re");
    std::set<std::string> names;
    // For example, Import "My Lib" matches as Import "My Lib". The keyword and its blanks are
    // removed, then the quotes at both ends, leaving "my lib".
    for (std::string_view line : linesAtLineFeeds(programText)) {
        const auto match = importLine.firstMatch(trimmedBlanks(line));
        if (!match) continue;
        std::string name = match->text;
        if (const auto prefix = keyword.firstMatch(name)) name.erase(0, prefix->text.size());
        const std::size_t first = name.find_first_not_of('"');
        name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of('"') - first + 1);
        names.insert(BasicUnicode::lowercased(name));
    }
    return names;
}

// Only decodes the manifest. The formatVersion, enabled and non-empty checks are left to the
// caller, and every error becomes nothing.
std::optional<BasicSourceLibraryManifest> readManifestQuietly(const fs::path& package)
{
    try {
        const std::string bytes =
            BasicBoundedFileReader::read(package / "manifest.json", BasicSourceLibraryLoader::maximumManifestBytes);
        if (bytes.size() > BasicSourceLibraryLoader::maximumManifestBytes) return std::nullopt;
        return BasicSourceLibraryManifest::decode(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Blocks are joined by one blank line. The header is an apostrophe comment line, such as "' ---
// Source library: Geo v1.0 ---". The unit gets the source without that header.
void addLibrary(BasicSourceLibraryLoadReport& report, const BasicSourceLibraryManifest& manifest,
                const std::string& source)
{
    if (!report.source.empty()) report.source += "\n\n";
    report.source += "' --- Source library: " + manifest.name + " v" + manifest.version + " ---\n" + source;
    report.names.push_back(manifest.name);
    report.units.push_back(BasicSourceUnit{manifest.namespaceName, source});
}

std::string failureLine(const fs::path& package, const std::exception& error)
{
    return package.filename().string() + ": " + error.what();
}

} // namespace

// The program is cut down line by line to its code, with line breaks kept. One regex of the
// escaped names then looks for a word boundary, a name, optional whitespace and a dot. For names
// {"Geo"}, "x = geo . Area" matches, while "MyGeo.Area" does not because of \b, and "PRINT
// \"Geo.Area\"" does not because the string is dropped.
bool BasicSourceLibraryLoader::referencesNamespace(std::string_view programText, const std::vector<std::string>& names)
{
    if (names.empty()) return false;
    std::string code;
    bool first = true;
    for (std::string_view line : linesAtLineFeeds(programText)) {
        if (!first) code += '\n';
        first = false;
        code += codeOfLine(line);
    }
    std::string alternatives;
    for (const std::string& name : names) {
        if (!alternatives.empty()) alternatives += '|';
        alternatives += BasicPackageRegex::escaped(name);
    }
    return BasicPackageRegex("(?i)\\b(?:" + alternatives + ")\\s*\\.").search(code);
}

// The folder is created first, and a creation or listing failure gives a single failure line. A
// package whose manifest does not read, whose format is not 1, or that is disabled is skipped
// without a failure. Only packages that are referenced go through the full source() check, so only
// their errors are reported.
BasicSourceLibraryLoadReport BasicSourceLibraryLoader::loadReferenced(const fs::path& libraryDirectory,
                                                                      std::string_view programText)
{
    BasicSourceLibraryLoadReport report;
    std::vector<fs::path> packages;
    try {
        BasicFileOperations::createFolder(libraryDirectory);
        packages = packageListing(libraryDirectory, true);
    } catch (const std::exception& error) {
        report.failures.push_back(std::string("Could not inspect source libraries: ") + error.what());
        return report;
    }

    const std::set<std::string> imported = importedNames(programText);
    for (const fs::path& package : packages) {
        const std::optional<BasicSourceLibraryManifest> manifest = readManifestQuietly(package);
        if (!manifest || manifest->formatVersion != 1 || !manifest->enabled) continue;
        // Imports are matched against the folder stem, the manifest name and the namespace.
        // Failing those, referencesNamespace scans the whole program again for this one namespace.
        const bool referenced = imported.count(BasicUnicode::lowercased(package.stem().string())) ||
            imported.count(BasicUnicode::lowercased(manifest->name)) ||
            imported.count(BasicUnicode::lowercased(manifest->namespaceName)) ||
            referencesNamespace(programText, {manifest->namespaceName});
        if (!referenced) continue;
        try {
            const BasicSourceLibraryPackageSource loaded = source(package);
            addLibrary(report, loaded.manifest, loaded.source);
        } catch (const std::exception& error) {
            report.failures.push_back(failureLine(package, error));
        }
    }
    return report;
}

// Packages are listed in plain byte order, unlike the localized order that loadReferenced and
// importedPackage use.
BasicSourceLibraryLoadReport BasicSourceLibraryLoader::loadEnabled(const fs::path& libraryDirectory)
{
    BasicSourceLibraryLoadReport report;
    try {
        BasicFileOperations::createFolder(libraryDirectory);
    } catch (const std::exception& error) {
        report.failures.push_back(std::string("Could not create source-library directory: ") + error.what());
        return report;
    }
    std::vector<fs::path> packages;
    try {
        packages = packageListing(libraryDirectory, false);
    } catch (const std::exception& error) {
        report.failures.push_back(std::string("Could not read source-library directory: ") + error.what());
        return report;
    }
    for (const fs::path& package : packages) {
        try {
            const BasicSourceLibraryPackageSource loaded = source(package);
            // The enabled flag is checked only after source() succeeds, so a broken disabled
            // package still shows up in failures.
            if (loaded.manifest.enabled) addLibrary(report, loaded.manifest, loaded.source);
        } catch (const std::exception& error) {
            report.failures.push_back(failureLine(package, error));
        }
    }
    return report;
}
