/*
 * Generates a starter source-library package on disk. It trims and checks the name and namespace,
 * refuses a package folder that already exists, then writes a manifest and three text files built
 * from the string templates below. Finally it loads the package back as a check. Every write and
 * the check run inside one try block, and on any exception the package folder is removed before
 * the exception is rethrown.
 */
#include "Packages/BasicSourceLibraryTemplateCreator.hpp"

#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicIdentifierRule.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicSourceLibraryError.hpp"
#include "Packages/BasicSourceLibraryLoader.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// Library.sb holds two Subs named with the namespace, an underscore and a fixed suffix. For
// example, namespace "Acme" gives Acme_Greet and Acme_ShowLibraryInfo, and usageSource calls them
// by exactly these names.
std::string librarySource(const std::string& name, const std::string& ns)
{
    return "' " + name +
        "\n"
        "' Portable Didir Odizu source library. No Swift compiler is required.\n"
        "\n"
        "Sub " +
        ns +
        "_Greet(name)\n"
        "    TextWindow.WriteLine(\"Hello, \" + name + \"!\")\n"
        "EndSub\n"
        "\n"
        "Sub " +
        ns +
        "_ShowLibraryInfo()\n"
        "    TextWindow.WriteLine(\"" +
        name +
        " v1.0.0\")\n"
        "    TextWindow.WriteLine(\"A portable Didir Odizu source library.\")\n"
        "EndSub";
}

// The example imports the namespace and calls the prefixed Subs that librarySource defines, so the
// two templates must change together.
std::string usageSource(const std::string& name, const std::string& ns)
{
    return "' Usage example for " + name +
        "\n"
        "Import \"" +
        ns +
        "\"\n"
        "\n" +
        ns + "_ShowLibraryInfo()\n" + ns + "_Greet(\"Didir Odizu\")";
}

std::string readme(const std::string& name)
{
    return "# " + name +
        "\n"
        "\n"
        "A portable Didir Odizu source library. Edit `Sources/Library.sb` and install it from Library Builder.\n";
}

} // namespace

fs::path BasicSourceLibraryTemplateCreator::create(std::string_view nameText, std::string_view namespaceText,
                                                   const fs::path& folder)
{
    // Trimming comes before the checks, so a name of only spaces counts as empty and is rejected.
    const std::string name(BasicUnicode::trimmed(nameText));
    const std::string ns(BasicUnicode::trimmed(namespaceText));
    if (name.empty()) throw BasicSourceLibraryError::invalidManifest("Give your library a name.");
    if (!BasicIdentifierRule::isIdentifier(ns))
        throw BasicSourceLibraryError::invalidManifest(
            "The namespace must be a BASIC identifier beginning with a letter or underscore.");

    // The folder is named after the namespace, not the display name: namespace "Acme" gives
    // Extensions/Acme.sblib.
    const std::string folderName = ns + ".sblib";
    const fs::path package = folder / "Extensions" / folderName;
    std::error_code statusError;
    // symlink_status makes a dangling symlink count as existing. If the status cannot be read, the
    // error code is set and the path is treated as absent.
    if (fs::exists(fs::symlink_status(package, statusError)))
        throw BasicSourceLibraryError::invalidManifest("A library named '" + folderName + "' already exists.");

    // Cleanup covers only the steps after the existence check, so a folder that was already there
    // is never removed.
    try {
        BasicFileOperations::createFolder(package / "Sources");
        BasicFileOperations::createFolder(package / "Examples");
        BasicSourceLibraryManifest manifest;
        manifest.formatVersion = 1;
        manifest.name = name;
        manifest.version = "1.0.0";
        manifest.namespaceName = ns;
        manifest.entry = "Sources/Library.sb";
        manifest.enabled = true;
        BasicFileOperations::writeAtomically(package / "manifest.json", manifest.encode());
        BasicFileOperations::writeAtomically(package / "Sources" / "Library.sb", librarySource(name, ns));
        BasicFileOperations::writeAtomically(package / "Examples" / "Usage.sb", usageSource(name, ns));
        BasicFileOperations::writeAtomically(package / "README.md", readme(name));
        // Loads the package just written. If it fails to load, the catch below deletes it.
        BasicSourceLibraryLoader::source(package);
    } catch (...) {
        // Removal errors are ignored so the original exception is the one rethrown.
        std::error_code ignored;
        fs::remove_all(package, ignored);
        throw;
    }
    return package;
}
