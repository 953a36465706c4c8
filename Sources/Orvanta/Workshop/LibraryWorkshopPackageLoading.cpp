/*
 * Turns a chosen path into a LibraryWorkshopLoadedPackage without touching any workshop state.
 * read first maps a chosen manifest.json to its folder. A ".sblib" folder then goes through the
 * source library loader, and any other path goes through the Swift library parser. Both branches
 * fill in the source files, the text of the first file and the Usage.sb example, using readUTF8
 * and sortedByFileName. Load failures leave read as exceptions; only the example falls back to
 * placeholder text.
 */
#include "Workshop/LibraryWorkshopPackageLoading.hpp"

#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"
#include "Packages/BasicSwiftLibraryCompiler.hpp"

#include <algorithm>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Used as the example text whenever Examples/Usage.sb can't be read as UTF-8, which includes the
// file not existing at all.
const QString examplePlaceholder = QStringLiteral("' No Usage.sb example has been added yet.");

// The unsigned char cast keeps bytes above 127 in the range std::tolower accepts. read uses this
// for case-insensitive checks of "manifest.json" and ".sblib".
std::string lowercasedASCII(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void readExample(const fs::path& folder, LibraryWorkshopLoadedPackage& loaded)
{
    const fs::path example = folder / "Examples" / "Usage.sb";
    // The error_code overload makes a filesystem error count as "absent" instead of throwing.
    std::error_code error;
    if (fs::exists(example, error)) loaded.exampleURL = example;
    // The read is attempted even when exists said no. A file that exists but isn't valid UTF-8
    // ends up with an exampleURL and the placeholder text.
    try {
        loaded.exampleText = LibraryWorkshopPackageLoading::readUTF8(example);
    } catch (const std::exception&) {
        loaded.exampleText = examplePlaceholder;
    }
}

} // namespace

QString LibraryWorkshopPackageLoading::readUTF8(const fs::path& file)
{
    const std::string bytes = BasicFileOperations::readBytes(file);
    if (!BasicUnicode::isValidUTF8(bytes))
        throw std::runtime_error("The file \"" + file.filename().string() + "\" is not valid UTF-8 text.");
    return QString::fromStdString(bytes);
}

std::vector<fs::path> LibraryWorkshopPackageLoading::sortedByFileName(std::vector<fs::path> files)
{
    // Compares only the last path component, so ties between files in different folders keep their
    // input order. For example, "Z/a.swift" sorts before "A/b.swift", and two "main.swift" files
    // stay as given.
    std::stable_sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return files;
}

LibraryWorkshopLoadedPackage LibraryWorkshopPackageLoading::read(const fs::path& chosen)
{
    fs::path url = chosen;
    // "Pkg.sblib/Manifest.JSON" becomes "Pkg.sblib", so the extension check below sees the package
    // folder.
    if (lowercasedASCII(url.filename().string()) == "manifest.json") url = url.parent_path();
    LibraryWorkshopLoadedPackage loaded;
    if (lowercasedASCII(url.extension().string()) == ".sblib") {
        const BasicSourceLibraryPackageSource source = BasicSourceLibraryLoader::source(url);
        // The entry is joined onto the package folder and normalised, so "Pkg.sblib/./Main.sb"
        // becomes "Pkg.sblib/Main.sb".
        const fs::path entry = (url / source.manifest.entry).lexically_normal();
        loaded.packageURL = url;
        loaded.sourceLibraryManifest = source.manifest;
        loaded.sourceFiles = {entry};
        loaded.sourceText = QString::fromStdString(source.source);
        readExample(url, loaded);
        return loaded;
    }
    const BasicSwiftLibraryCompiler compiler;
    const BasicSwiftLibraryParseResult parsed = compiler.parse(BasicSwiftLibraryCompiler::packageURL(url));
    loaded.sourceFiles = sortedByFileName(parsed.sourceFiles());
    // This check means read never returns an empty sourceFiles, and applyLoadedPackage relies on
    // that when it takes front().
    if (loaded.sourceFiles.empty())
        throw std::runtime_error("This library does not contain any Swift source files under Sources/.");
    loaded.sourceText = readUTF8(loaded.sourceFiles.front());
    loaded.packageURL = parsed.packageURL();
    loaded.packageManifest = parsed.manifest();
    loaded.libraryEntries = parsed.entries();
    // The example is looked up under the parser's package URL, which may differ from url.
    readExample(loaded.packageURL, loaded);
    return loaded;
}
