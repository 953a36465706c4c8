/*
 * Carries out the installer's checks and steps in order. It checks sizes and name parts, writes
 * the archive into a private work folder, checks the listing, extracts, walks the unpacked tree,
 * then parses and checks identity. Last, it copies the package to a free name. WorkFolder ties the
 * work folder to installSourceArchive's scope, so the folder is removed on return and on every
 * throw. The final move uses Linux renameat2 with RENAME_NOREPLACE, so an existing folder at the
 * chosen name is never overwritten.
 */
#include "Shelf/ORVRegistryShelfInstaller.hpp"

#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicSwiftLibraryCompiler.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageStore.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryStoreError.hpp"
#include "Shelf/ORVRegistryShelfError.hpp"
#include "Shelf/ORVRegistryShelfWorkFolder.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>

namespace fs = std::filesystem;

namespace {

using Case = ORVRegistryShelfError::Case;

// Removes the work folder on every way out of the installation.
class WorkFolder {
public:
    // The work folder is created inside the store root itself, under a ".download-" prefix.
    explicit WorkFolder(const fs::path& root) : path_(ORVRegistryShelfWorkFolder::create(root, ".download-")) { }
    ~WorkFolder() { ORVRegistryShelfWorkFolder::remove(path_); }
    // Copying is deleted so that only one object ever removes the folder.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Walks everything unpacked: no links, the real sizes within the cap, and the folder whose
// extension is "swlib" (any case) holding a "manifest.json" (exact case). The last one met wins.
fs::path findPackageFolder(const fs::path& extracted)
{
    std::optional<fs::path> package;
    std::uint64_t total = 0;
    // The iterator throws std::filesystem::filesystem_error if a folder cannot be read, and that
    // ends the installation.
    for (auto item = fs::recursive_directory_iterator(extracted); item != fs::recursive_directory_iterator(); ++item) {
        // symlink_status looks at a link itself instead of following it, so any link, even a
        // dangling one, is caught.
        const fs::file_status status = item->symlink_status();
        if (fs::is_symlink(status)) throw ORVRegistryShelfError::make(Case::symbolicLinkNotAllowed);
        if (fs::is_regular_file(status)) {
            const std::uint64_t size = item->file_size();
            // Compares against what is left under the cap rather than adding first, so the sum
            // cannot overflow. For example, with 262,000,000 bytes counted and a 200,000-byte
            // file, only 144,000 remain and the install throws.
            if (size > ORVRegistryShelfInstaller::maximumExpandedBytes - total)
                throw ORVRegistryShelfError::make(Case::expandedArchiveTooLarge);
            total += size;
        }
        const fs::path& path = item->path();
        // The parent's extension is lowercased but the file name is not, so
        // "A.SWLIB/manifest.json" matches while "A.swlib/Manifest.json" does not.
        if (path.filename() == "manifest.json" &&
            BasicUnicode::lowercased(path.parent_path().extension().string()) == ".swlib")
            package = path.parent_path();
    }
    if (!package) throw ORVRegistryShelfError::make(Case::swlibPackageMissing);
    return *package;
}

// A dangling link still counts as taken. An error other than absence reads as free, but the
// no-replace rename later still refuses a taken name.
bool existsAt(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// For slug "json" and version "1.2.0", this tries json-1.2.0.swlib, then json-1.2.0-2.swlib up to
// json-1.2.0-999.swlib. It throws tooManyLocalCopies when all of them exist.
fs::path freeFinalName(const fs::path& root, std::string_view slug, std::string_view version)
{
    const std::string stem = std::string(slug) + "-" + std::string(version);
    if (const fs::path plain = root / (stem + ".swlib"); !existsAt(plain)) return plain;
    for (int n = 2; n <= ORVRegistryShelfInstaller::maximumCopyNumber; ++n)
        if (const fs::path numbered = root / (stem + "-" + std::to_string(n) + ".swlib"); !existsAt(numbered))
            return numbered;
    throw ORVRegistryShelfError::make(Case::tooManyLocalCopies);
}

// Copies the package to a staging name, then renames it to `destination` without ever replacing
// something that appeared there meanwhile.
void stageAndCommit(const fs::path& package, const fs::path& root, const fs::path& destination)
{
    // A random dot-prefixed name in the same root. The rename therefore stays on one filesystem
    // and cannot collide with another staging copy.
    const fs::path staging = root / (".replace-" + BasicUUID::randomText() + ".swlib");
    // A copy, not a move, because the package sits in the work folder, which is removed when the
    // installation returns.
    fs::copy(package, staging, fs::copy_options::recursive);
    // Fails with EEXIST if something took the destination after freeFinalName chose it. The
    // staging copy is then removed, and the call throws.
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
        // errno is saved before remove_all can overwrite it.
        const int code = errno;
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw BasicPlatformError("Could not move the package to " + BasicFileWriting::quoted(destination), code);
    }
}

} // namespace

namespace ORVRegistryShelfInstaller {

void checkListing(const std::vector<ORVRegistryShelfArchive::Entry>& entries, std::uint64_t archiveBytes)
{
    // Starting from the archive's own size means the archive plus every declared entry size must
    // together fit under maximumExpandedBytes.
    std::uint64_t total = archiveBytes;
    if (total > maximumExpandedBytes) throw ORVRegistryShelfError::make(Case::expandedArchiveTooLarge);
    for (const auto& entry : entries) {
        if (entry.isSymbolicLink) throw ORVRegistryShelfError::make(Case::symbolicLinkNotAllowed);
        // The same overflow-free comparison against the remaining allowance as in
        // findPackageFolder.
        if (entry.size > maximumExpandedBytes - total) throw ORVRegistryShelfError::make(Case::expandedArchiveTooLarge);
        total += entry.size;
    }
    // Checked only after the size loop, so an archive that is too large reports its size before
    // its entry count.
    if (entries.empty() || entries.size() > maximumEntryCount) throw ORVRegistryShelfError::make(Case::invalidArchive);
    for (const auto& entry : entries)
        if (!ORVRegistryShelfArchive::isSafeEntryName(entry.name))
            throw ORVRegistryShelfError::unsafeArchivePath(entry.name);
}

fs::path installSourceArchive(const fs::path& root, std::string_view archive, std::string_view slug,
                              std::string_view version, const std::optional<std::string>& expectedNamespace)
{
    // Checked before anything touches the disk.
    if (archive.size() > maximumArchiveBytes) throw ORVRegistryShelfError::make(Case::archiveTooLarge);
    // Both become part of a folder name in the root.
    if (!ORVRegistryInstalledPackageStore::isValidPathComponent(slug) ||
        !ORVRegistryInstalledPackageStore::isValidPathComponent(version))
        throw ORVRegistryStoreError::make(ORVRegistryStoreError::Case::invalidPathComponent);

    BasicFileOperations::createFolder(root);
    const WorkFolder work(root);
    const fs::path zip = work.path() / "package.zip";
    // Written to disk because listing and extraction both work on a file.
    BasicFileWriting::writeAtomically(zip, archive);

    checkListing(ORVRegistryShelfArchive::listEntries(zip), archive.size());

    const fs::path extracted = work.path() / "extracted";
    BasicFileOperations::createFolder(extracted);
    // Extraction gets the cap as well. findPackageFolder then checks the real sizes on disk, since
    // the listing only declares them.
    ORVRegistryShelfArchive::extract(zip, extracted, maximumExpandedBytes);
    const fs::path package = findPackageFolder(extracted);

    const BasicSwiftLibraryParseResult parsed = parsePackage(package);
    const BasicSwiftLibraryManifest& manifest = parsed.manifest();
    // The version must match exactly; the namespace is checked only when one is expected. The slug
    // is not compared with the manifest.
    if (manifest.version != version ||
        (expectedNamespace && !equalIgnoringCase(manifest.namespaceName, *expectedNamespace)))
        throw ORVRegistryShelfError::make(Case::packageIdentityMismatch);

    // The final name is chosen only after every check has passed.
    const fs::path destination = freeFinalName(root, slug, version);
    stageAndCommit(package, root, destination);
    return destination;
}

BasicSwiftLibraryParseResult parsePackage(const fs::path& packageFolder)
{
    BasicSwiftLibraryCompiler compiler;
    // The executable is named without a path.
    compiler.swiftExecutable = "swift";
    return compiler.parse(packageFolder);
}

std::vector<std::string> dependencyNames(const BasicSwiftLibraryManifest& manifest)
{
    std::vector<std::string> names;
    for (const auto& dependency : manifest.dependencies) names.push_back(dependency.name);
    return names;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return BasicUnicode::lowercased(a) == BasicUnicode::lowercased(b);
}

} // namespace ORVRegistryShelfInstaller
