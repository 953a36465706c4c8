/*
 * Packs a project folder into a ZIP archive for sharing, and installs (hydrates) a downloaded
 * archive or a single shared program into a folder named by its share code under the user data
 * directory. makeArchive copies the project into a temporary staging folder, replaces the entry
 * file with the editor's current text, adds a manifest, zips the staging folder and returns the
 * bytes. hydrate writes the archive to a temporary folder, checks its entry listing before
 * extracting, then checks the manifest, entry point, links and size limits before replacing any
 * earlier install of the same code. WorkingFolder removes each temporary folder whether the
 * operation returns or throws.
 */
#include "Sharing/BasicProjectArchive.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileLocations.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicTemporaryFolder.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUserDirectories.hpp"
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"
#include "Sharing/BasicProjectArchiveError.hpp"
#include "Sharing/BasicProjectManifest.hpp"
#include "Sharing/BasicProjectZip.hpp"

#include <system_error>

namespace fs = std::filesystem;
using Case = BasicProjectArchiveError::Case;

namespace {

// Removes a working folder when the operation ends, however it ends.
class WorkingFolder {
public:
    // The destructor ignores removal errors, so it never throws while another exception is already
    // unwinding the stack.
    explicit WorkingFolder(fs::path path) : path_(std::move(path)) { }
    ~WorkingFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// An existing folder is not an error; only a failure to create one is thrown as a platform error.
void createFolders(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(folder), error.value());
}

// A plain string prefix test on "folder/": with folder "/p", "/p/a/b.sb" gives "a/b.sb", while
// "/p" itself and "/pq/x" both give the empty string.
std::string relativePath(const fs::path& path, const fs::path& folder)
{
    const std::string full = path.string();
    const std::string prefix = folder.string() + "/";
    return full.rfind(prefix, 0) == 0 ? full.substr(prefix.size()) : std::string();
}

bool isHidden(const fs::path& path) { return path.filename().string().starts_with('.'); }

// Copies the visible, non-link items of the project folder into `staging`.
void copyProject(const fs::path& projectFolder, const fs::path& staging)
{
    std::error_code error;
    fs::recursive_directory_iterator walk(projectFolder, error);
    if (error) return;
    for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (error)
            throw BasicPlatformError("Could not list the folder " + BasicFileWriting::quoted(projectFolder),
                                     error.value());
        const fs::directory_entry& item = *walk;
        if (isHidden(item.path())) {
            // Skipping a hidden folder also stops the walk from entering it, so nothing beneath it
            // is copied.
            walk.disable_recursion_pending();
            continue;
        }
        const fs::file_status status = item.symlink_status(error);
        if (error) throw BasicPlatformError("Could not read " + BasicFileWriting::quoted(item.path()), error.value());
        // Links are skipped rather than followed, so nothing outside the project is copied through
        // one.
        if (fs::is_symlink(status)) continue;
        const std::string relative = relativePath(item.path(), projectFolder);
        // The prefixes carry a trailing "/", so only entries beneath .build and DerivedData are
        // skipped; the top folders themselves match neither prefix.
        if (relative.empty() || relative.starts_with(".build/") || relative.starts_with("DerivedData/")) continue;
        const fs::path target = staging / relative;
        if (fs::is_directory(status)) {
            createFolders(target);
            continue;
        }
        createFolders(target.parent_path());
        fs::copy_file(item.path(), target, fs::copy_options::overwrite_existing, error);
        if (error)
            throw BasicPlatformError("Could not copy the file " + BasicFileWriting::quoted(item.path()), error.value());
    }
    // An error from the last increment ends the loop without being seen inside it, so it is
    // checked again here.
    if (error)
        throw BasicPlatformError("Could not list the folder " + BasicFileWriting::quoted(projectFolder), error.value());
}

// The listing split into lines at every line break, empty lines dropped.
std::vector<std::string> listingLines(const std::vector<std::string>& names)
{
    std::string listing;
    for (const std::string& name : names) listing += name + "\n";
    static const std::string_view breaks[] = {"\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029"};
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t at = 0; at < listing.size();) {
        bool broke = false;
        for (std::string_view lineBreak : breaks) {
            if (listing.compare(at, lineBreak.size(), lineBreak) == 0) {
                if (!line.empty()) lines.push_back(std::move(line));
                line.clear();
                at += lineBreak.size();
                broke = true;
                break;
            }
        }
        if (!broke) line += listing[at++];
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// Runs before extraction: an empty listing, one with more than maximumEntries lines, or any line
// that isSafeEntryName refuses makes the whole archive invalid.
void checkListing(const fs::path& zipFile)
{
    const std::vector<std::string> lines = listingLines(BasicProjectZip::entryNames(zipFile));
    if (lines.empty() || lines.size() > static_cast<std::size_t>(BasicProjectArchive::maximumEntries))
        throw BasicProjectArchiveError(Case::invalidArchive);
    for (const std::string& line : lines)
        if (!BasicProjectZip::isSafeEntryName(line)) throw BasicProjectArchiveError(Case::invalidArchive);
}

// The first top-level folder that holds the manifest.
fs::path findProjectFolder(const fs::path& extracted)
{
    std::error_code error;
    for (fs::directory_iterator top(extracted, error); !error && top != fs::directory_iterator();
         top.increment(error)) {
        std::error_code ignored;
        if (fs::exists(fs::symlink_status(top->path() / BasicProjectManifest::fileName, ignored))) return top->path();
    }
    throw BasicProjectArchiveError(Case::invalidArchive);
}

// Only format 1 is accepted, and the entry point must be relative, free of backslashes and free of
// ".." parts: "a/../b.sb" is refused.
void checkManifest(const BasicProjectManifest& manifest)
{
    const std::string& entry = manifest.entryPoint;
    if (manifest.format != 1 || entry.starts_with('/') || entry.find('\\') != std::string::npos)
        throw BasicProjectArchiveError(Case::invalidArchive);
    for (const auto& part : fs::path(entry))
        if (part == "..") throw BasicProjectArchiveError(Case::invalidArchive);
}

// The number of items below the project folder; refuses links and projects over the limits.
int checkContents(const fs::path& projectFolder)
{
    int accepted = 0;
    std::uint64_t total = 0;
    std::error_code error;
    fs::recursive_directory_iterator walk(projectFolder, error);
    if (error) return 0;
    for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (error)
            throw BasicPlatformError("Could not list the folder " + BasicFileWriting::quoted(projectFolder),
                                     error.value());
        const fs::file_status status = walk->symlink_status(error);
        if (error) throw BasicPlatformError("Could not read " + BasicFileWriting::quoted(walk->path()), error.value());
        if (fs::is_symlink(status)) throw BasicProjectArchiveError(Case::invalidArchive);
        if (fs::is_regular_file(status)) {
            const std::uintmax_t size = walk->file_size(error);
            if (error)
                throw BasicPlatformError("Could not read " + BasicFileWriting::quoted(walk->path()), error.value());
            total += size;
        }
        if (accepted >= BasicProjectArchive::maximumItems || total > BasicProjectArchive::maximumExtractedBytes)
            throw BasicProjectArchiveError(Case::archiveTooLarge);
        ++accepted;
    }
    if (error)
        throw BasicPlatformError("Could not list the folder " + BasicFileWriting::quoted(projectFolder), error.value());
    return accepted;
}

// Moves a folder, copying it when it lies on another file system than its destination.
void moveFolder(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return;
    if (error != std::errc::cross_device_link)
        throw BasicPlatformError("Could not move the folder " + BasicFileWriting::quoted(from), error.value());
    fs::copy(from, to, fs::copy_options::recursive, error);
    if (error) {
        std::error_code ignored;
        fs::remove_all(to, ignored);
        throw BasicPlatformError("Could not copy the folder " + BasicFileWriting::quoted(from), error.value());
    }
    fs::remove_all(from, error);
}

// A share code names a folder, so it must be a share code and nothing else.
std::string checkedCode(std::string_view code)
{
    if (code.size() != 6 || ORVRegistryClient::sanitizeShareCodeInput(code) != code)
        throw ORVRegistryError::simple(ORVRegistryError::Case::invalidShareCode);
    return std::string(code);
}

} // namespace

// The code is not checked here; hydrate and hydrateLegacy pass it through checkedCode first.
fs::path BasicProjectArchive::installedProjectFolder(std::string_view code)
{
    return BasicUserDirectories::dataHomeDirectory() / "Orvanta" / "SharedProjects" / std::string(code);
}

// The path is made absolute and standardized before its parent is taken as the project folder, so
// a relative project file still resolves to the right folder.
std::string BasicProjectArchive::makeArchive(const fs::path& projectFile, std::string_view currentSource)
{
    const fs::path file = basicStandardizedPath(fs::absolute(projectFile));
    const fs::path projectFolder = file.parent_path();
    const fs::path workPath = BasicTemporaryFolder::privateFolder() / ("ORVShare-" + BasicUUID::randomText());
    const fs::path staging = workPath / "Project";
    const WorkingFolder work(workPath);
    createFolders(staging);

    copyProject(projectFolder, staging);
    const std::string entryPoint = relativePath(file, projectFolder);
    createFolders((staging / entryPoint).parent_path());
    // The copied entry file is overwritten with the editor's current text, so unsaved edits are
    // shared rather than the file on disk.
    BasicFileWriting::writeAtomically(staging / entryPoint, currentSource);
    BasicProjectManifest manifest;
    manifest.entryPoint = entryPoint;
    manifest.format = 1;
    // The title is the file name without its extension: "Games/Snake.sb" gives "Snake".
    manifest.title = file.stem().string();
    BasicFileWriting::writeAtomically(staging / BasicProjectManifest::fileName, manifest.encoded());

    const fs::path zipFile = work.path() / "project.zip";
    BasicProjectZip::pack(staging, zipFile);
    // The ZIP is read back before `work` goes out of scope and removes it.
    return BasicBoundedFileReader::readAll(zipFile, BasicBoundedFileReader::maximumDataFileBytes);
}

BasicHydratedProject BasicProjectArchive::hydrate(std::string_view archive, std::string_view code)
{
    // The code is checked first, because it names both the temporary folder and the install
    // folder.
    const std::string shareCode = checkedCode(code);
    const fs::path workPath =
        BasicTemporaryFolder::privateFolder() / ("ORV-Downloaded-" + shareCode + "-" + BasicUUID::randomText());
    const WorkingFolder work(workPath);
    createFolders(workPath);
    const fs::path zipFile = work.path() / "project.zip";
    // The archive is written to disk first, because the listing check and extraction both work on
    // a ZIP file.
    BasicFileWriting::writeAtomically(zipFile, archive);

    checkListing(zipFile);
    const fs::path extracted = work.path() / "Hydrated";
    createFolders(extracted);
    // Extraction is bounded by maximumExtractedBytes; checkContents later applies the same byte
    // limit to the extracted project folder.
    BasicProjectZip::extract(zipFile, extracted, maximumExtractedBytes);

    const fs::path projectFolder = findProjectFolder(extracted);
    const BasicProjectManifest manifest = BasicProjectManifest::decode(BasicBoundedFileReader::readAll(
        projectFolder / BasicProjectManifest::fileName, BasicBoundedFileReader::maximumManifestBytes));
    checkManifest(manifest);
    const fs::path entry = basicStandardizedPath(projectFolder / manifest.entryPoint);
    std::error_code error;
    // After standardizing, an entry point that resolves outside the project folder, or to the
    // folder itself, gives an empty relative path and is refused, as is one that does not exist.
    if (relativePath(entry, projectFolder).empty() || !fs::exists(fs::symlink_status(entry, error)))
        throw BasicProjectArchiveError(Case::invalidArchive);
    const std::string entryPoint = relativePath(entry, projectFolder);
    // The count runs over the extracted project and includes folders, which is the number the
    // sheet reports as hydrated files.
    const int fileCount = checkContents(projectFolder);

    const fs::path destination = installedProjectFolder(shareCode);
    createFolders(destination.parent_path());
    // An earlier install of the same code is removed whole, so no file from it survives into the
    // new install.
    if (fs::exists(fs::symlink_status(destination, error))) {
        fs::remove_all(destination, error);
        if (error)
            throw BasicPlatformError("Could not remove the folder " + BasicFileWriting::quoted(destination),
                                     error.value());
    }
    // After the move only the rest of the working folder is left, and WorkingFolder removes it.
    moveFolder(projectFolder, destination);
    return {destination / entryPoint, manifest.title, fileCount};
}

// The title becomes a file name with "/", "\", ":", CR and LF replaced by "-": "A/B: C" gives
// "A-B- C.sb", and an empty title gives "Shared Program.sb". The returned title is the unchanged
// input, and the count is always 1.
BasicHydratedProject BasicProjectArchive::hydrateLegacy(std::string_view source, std::string_view title,
                                                        std::string_view code)
{
    std::string name;
    for (char c : title) name += (c == '/' || c == '\\' || c == ':' || c == '\n' || c == '\r') ? '-' : c;
    if (name.empty()) name = "Shared Program";
    const fs::path folder = installedProjectFolder(checkedCode(code));
    // Unlike hydrate, the folder is not cleared first, so other files already in it remain and
    // only a file of the same name is overwritten.
    createFolders(folder);
    const fs::path file = folder / (name + ".sb");
    BasicFileWriting::writeAtomically(file, source);
    return {file, std::string(title), 1};
}
