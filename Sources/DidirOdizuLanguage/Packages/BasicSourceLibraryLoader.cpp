/*
 * Reads and validates .sblib package folders. readManifest and source check the manifest, keep the
 * entry path inside the package and limit the size of the source. importedPackage walks
 * packageListing in order and returns the first enabled package that matches the Import name. A
 * package that fails to load is skipped during this lookup, not reported.
 */
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Foundation/BasicFileWriting.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicModuleLoader.hpp"
#include "Packages/BasicSourceLibraryError.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using BasicFileWriting::isInside;

// Every failure gets the same invalidManifest message: an unreadable file, an oversized file, JSON
// that does not decode, a formatVersion other than 1, or an empty name, version or namespace. The
// entry may be empty at this point.
BasicSourceLibraryManifest readManifest(const fs::path& packageFolder)
{
    const auto invalid = [] {
        return BasicSourceLibraryError::invalidManifest("required fields or formatVersion are invalid");
    };
    std::string bytes;
    try {
        bytes = BasicBoundedFileReader::read(packageFolder / "manifest.json",
                                             BasicSourceLibraryLoader::maximumManifestBytes);
    } catch (const std::exception&) {
        throw invalid();
    }
    // A result longer than maximumManifestBytes is treated as invalid too.
    if (bytes.size() > BasicSourceLibraryLoader::maximumManifestBytes) throw invalid();
    std::optional<BasicSourceLibraryManifest> manifest = BasicSourceLibraryManifest::decode(bytes);
    if (!manifest || manifest->formatVersion != 1 || manifest->name.empty() || manifest->version.empty() ||
        manifest->namespaceName.empty())
        throw invalid();
    return std::move(*manifest);
}

// Compares whole path components, so "a/../b" is caught but "a..b" is not.
bool hasParentComponent(const std::string& entry)
{
    for (const fs::path& component : fs::path(entry))
        if (component == "..") return true;
    return false;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return BasicUnicode::lowercased(a) == BasicUnicode::lowercased(b);
}

bool hasPackageExtension(const fs::path& path)
{
    return BasicUnicode::lowercased(path.extension().string()) == ".sblib";
}

// Only ASCII letters, digits, space, underscore, dot and hyphen are accepted, so any slash or
// backslash makes the name invalid.
bool isLibraryName(std::string_view name)
{
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
            c == '.' || c == '-';
    });
}

} // namespace

BasicSourceLibraryPackageSource BasicSourceLibraryLoader::source(const fs::path& packageFolder)
{
    BasicSourceLibraryManifest manifest = readManifest(packageFolder);

    const std::string& entry = manifest.entry;
    // Absolute entries and any ".." component are refused from the text alone, before any path is
    // resolved.
    if ((!entry.empty() && entry.front() == '/') || hasParentComponent(entry))
        throw BasicSourceLibraryError::unsafeEntry();
    const fs::path package = BasicModuleLoader::standardizedResolvedPath(packageFolder);
    // Both paths go through the same standardizing resolution before the containment test, so the
    // comparison is made on like forms.
    const fs::path entryPath = BasicModuleLoader::standardizedResolvedPath(packageFolder / entry);
    if (!isInside(entryPath, package)) throw BasicSourceLibraryError::unsafeEntry();

    std::string text;
    try {
        // Any read error, including a missing file, becomes missingSource.
        text = BasicBoundedFileReader::read(entryPath, maximumSourceBytes);
    } catch (const std::exception&) {
        throw BasicSourceLibraryError::missingSource();
    }
    if (text.size() > maximumSourceBytes) throw BasicSourceLibraryError::sourceTooLarge();
    // Invalid UTF-8, or a source that is only whitespace, is reported as missingSource, the same
    // as a file that cannot be read.
    if (!BasicUnicode::isValidUTF8(text) || BasicUnicode::trimmed(text).empty())
        throw BasicSourceLibraryError::missingSource();
    return {std::move(manifest), std::move(text)};
}

BasicImportedSourceLibraryPackage BasicSourceLibraryLoader::importedPackage(std::string_view name,
                                                                            const fs::path& libraryDirectory)
{
    const std::string trimmed(BasicUnicode::trimmed(name));
    if (!isLibraryName(trimmed))
        throw BasicSourceLibraryError::invalidManifest("Import expects a library name or namespace, not a path.");

    const std::vector<fs::path> packages = packageListing(libraryDirectory, true);

    // The first match wins, following the listing's order. Within one package the folder stem, the
    // manifest name and the namespace are all tried.
    for (const fs::path& packageURL : packages) {
        BasicSourceLibraryPackageSource package;
        try {
            package = source(packageURL);
        } catch (const std::exception&) {
            // A package that cannot be loaded is skipped without a report, so a later package with
            // the same name can still match.
            continue;
        }
        if (!package.manifest.enabled) continue;
        if (equalIgnoringCase(packageURL.stem().string(), trimmed) ||
            equalIgnoringCase(package.manifest.name, trimmed) ||
            equalIgnoringCase(package.manifest.namespaceName, trimmed))
            return {packageURL, std::move(package.manifest), std::move(package.source)};
    }
    throw BasicSourceLibraryError::invalidManifest("No enabled .sblib named '" + trimmed +
                                                   "' was found in the source-library folder.");
}

// An error while opening the folder or moving to the next entry stops the loop and throws. Entries
// are chosen by extension only, not by whether they are folders.
std::vector<fs::path> BasicSourceLibraryLoader::packageListing(const fs::path& libraryDirectory, bool localizedOrder)
{
    std::vector<fs::path> packages;
    std::error_code error;
    fs::directory_iterator iterator(libraryDirectory, error);
    for (; !error && iterator != fs::directory_iterator(); iterator.increment(error)) {
        const fs::path& entry = iterator->path();
        if (hasPackageExtension(entry)) packages.push_back(entry);
    }
    if (error)
        throw BasicPlatformError("Could not list the folder " + BasicFileWriting::quoted(libraryDirectory),
                                 error.value());

    // With localizedOrder false the sort uses byte order, so "B.sblib" comes before "a.sblib";
    // with it true, "a.sblib" comes first.
    std::stable_sort(packages.begin(), packages.end(), [localizedOrder](const fs::path& a, const fs::path& b) {
        const std::string aName = a.filename().string();
        const std::string bName = b.filename().string();
        if (!localizedOrder) return aName < bName;
        // Names equal but for letter case keep a fixed order whatever the folder's order is.
        const int order = BasicUnicode::caseInsensitiveCompare(aName, bName);
        return order != 0 ? order < 0 : aName < bName;
    });
    return packages;
}
