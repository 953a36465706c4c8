/*
 * Implements the disk operations behind file members on top of the filesystem library and POSIX
 * calls, turning each failure into a BasicPlatformError whose sentence names the path. Reads go
 * through the bounded reader and atomic writes through the shared writing helpers. Copies are
 * staged beside the destination and renamed into place. Folder listings skip hidden names and sort
 * case-insensitively, and line splitting recognises ASCII and Unicode line breaks in UTF-8.
 */
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicFileWriting.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileDescriptor.hpp"
#include "Foundation/BasicFileLocations.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using BasicFileWriting::quoted;

using Descriptor = BasicFileDescriptor;

using BasicFileWriting::writeAll;

bool itemExists(const fs::path& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as existing; a status
    // error counts as missing.
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

namespace BasicFileOperations {

std::string readBytes(const fs::path& path)
{
    return BasicBoundedFileReader::readAll(path, BasicBoundedFileReader::maximumDataFileBytes);
}

std::string readText(const fs::path& path)
{
    std::string bytes = readBytes(path);
    if (!BasicUnicode::isValidUTF8(bytes))
        throw BasicPlatformError("The file " + quoted(path) + " is not valid UTF-8 text.");
    return bytes;
}

void createParentFolders(const fs::path& path)
{
    // A bare file name has no parent, so nothing is created.
    if (path.has_parent_path()) createFolder(path.parent_path());
}

void createFolder(const fs::path& path)
{
    std::error_code error;
    fs::create_directories(path, error);
    if (error) throw BasicPlatformError("Could not create the folder " + quoted(path), error.value());
    // The check after creation reports EEXIST when the path ends up as something other than a
    // folder.
    if (!fs::is_directory(path, error)) throw BasicPlatformError("Could not create the folder " + quoted(path), EEXIST);
}

void writeAtomically(const fs::path& path, std::string_view bytes) { BasicFileWriting::writeAtomically(path, bytes); }

void appendToFile(const fs::path& path, std::string_view bytes)
{
    // Without O_CREAT a missing file fails; O_NONBLOCK makes opening a named pipe with no reader
    // fail instead of waiting.
    Descriptor file(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) throw BasicPlatformError("Could not open the file " + quoted(path), errno);
    // The descriptor has no O_APPEND, so the position is moved to the end once before writing.
    if (::lseek(file.get(), 0, SEEK_END) < 0)
        throw BasicPlatformError("Could not append to the file " + quoted(path), errno);
    writeAll(file.get(), bytes, path);
    // A failure to close changes nothing: the bytes were handed over.
}

void removeItem(const fs::path& path)
{
    // remove_all reports no error for a missing path, so existence is checked first to make a
    // missing item fail.
    if (!itemExists(path)) throw BasicPlatformError("Could not delete " + quoted(path), ENOENT);
    std::error_code error;
    fs::remove_all(path, error);
    if (error) throw BasicPlatformError("Could not delete " + quoted(path), error.value());
}

void copyItem(const fs::path& source, const fs::path& destination)
{
    if (!itemExists(source)) throw BasicPlatformError("Could not copy " + quoted(source), ENOENT);
    const fs::path from = basicResolvedParentPath(source);
    const fs::path to = basicResolvedParentPath(destination);
    // Comparing the parent-resolved forms both ways rejects copying /a onto /a, /a into /a/b, and
    // /a/b over /a.
    if (basicIsSameOrAncestor(from, to) || basicIsSameOrAncestor(to, from)) {
        throw BasicPlatformError("Could not copy " + quoted(source) + " to " + quoted(destination) +
                                 ": an item cannot be copied onto itself, into itself or over a folder that holds it.");
    }
    createParentFolders(destination);
    // The copy is made beside the destination first, so a copy that fails leaves the old
    // destination in place.
    const fs::path staging =
        destination.parent_path() / ("." + destination.filename().string() + "." + BasicUUID::randomText() + ".tmp");
    // For destination "/d/out.txt" the staging item is a hidden sibling like
    // "/d/.out.txt.<random>.tmp", so the later rename stays in one folder; errors while discarding
    // it are ignored because the original failure is what gets reported.
    const auto discardStaging = [&] {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
    };
    std::error_code error;
    // recursive descends into folders and copy_symlinks copies links as links rather than their
    // targets.
    fs::copy(source, staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        discardStaging();
        throw BasicPlatformError("Could not copy " + quoted(source) + " to " + quoted(destination), error.value());
    }
    try {
        // The old destination is removed first because rename cannot put a file over a folder or a
        // folder over a non-empty folder.
        if (itemExists(destination)) removeItem(destination);
    } catch (...) {
        discardStaging();
        throw;
    }
    if (::rename(staging.c_str(), destination.c_str()) != 0) {
        const int code = errno;
        discardStaging();
        throw BasicPlatformError("Could not copy " + quoted(source) + " to " + quoted(destination), code);
    }
}

std::vector<fs::path> listFolder(const fs::path& folder, bool folders)
{
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    if (error) throw BasicPlatformError("Could not list the folder " + quoted(folder), error.value());
    std::vector<fs::path> kept;
    // increment reports errors through the code rather than throwing, so the code is checked on
    // every pass and once more after the loop.
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
        if (error) throw BasicPlatformError("Could not list the folder " + quoted(folder), error.value());
        const std::string name = entry->path().filename().string();
        // Names starting with a dot are hidden and skipped.
        if (name.empty() || name.front() == '.') continue;
        std::error_code statusError;
        const fs::file_status status = entry->symlink_status(statusError);
        // symlink_status keeps a link to a folder in the non-folder list; an entry whose status
        // cannot be read also counts as a non-folder.
        const bool isFolder = !statusError && fs::is_directory(status);
        if (isFolder == folders) kept.push_back(folder / name);
    }
    if (error) throw BasicPlatformError("Could not list the folder " + quoted(folder), error.value());
    // stable_sort keeps directory order for names that the comparison ranks equal.
    std::stable_sort(kept.begin(), kept.end(), [](const fs::path& a, const fs::path& b) {
        return BasicUnicode::caseInsensitiveCompare(a.filename().string(), b.filename().string()) < 0;
    });
    return kept;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    // The lines are views into text, so the caller's string must outlive the returned vector.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // length is the byte count of the break at i: 1 for LF, VT, FF or CR, 2 for U+0085 (C2
        // 85), 3 for U+2028 or U+2029 (E2 80 A8 or A9), and 0 for no break.
        std::size_t length = 0;
        // Each CR and LF ends its own line, so "a\r\nb" splits into "a", "" and "b".
        if (c >= 0x0A && c <= 0x0D)
            length = 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            length = 2;
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            length = 3;
        if (length == 0) {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += length;
        start = i;
    }
    // The last piece is always added, so empty text gives one empty line and "a\n" gives "a" and
    // "".
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace BasicFileOperations
