/*
 * Reads, unpacks and writes zip archives through libzip, turning libzip and system errors into
 * Failure values of a chosen kind. listEntries and extract open the archive read-only with
 * consistency checks. extract tests each raw entry name with the caller's predicate, refuses
 * stored symbolic links, builds parent folders one level at a time, and writes each file with
 * exclusive creation while a running byte total enforces the limit. pack walks a folder
 * depth-first in sorted order, storing folders, regular files and, unless left out, links with
 * their Unix modes; the archive is written only when zip_close succeeds.
 */
#include "Archives/OrvantaZipArchive.hpp"

#include "Foundation/BasicFileDescriptor.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace OrvantaZipArchive {

namespace {

using Kind = Failure::Kind;
using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

std::string errorText(int code)
{
    zip_error_t error;
    // A temporary zip_error_t turns a bare libzip code into text, since zip_open reports only the
    // code.
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

Archive openArchive(const fs::path& path, int flags, Kind failure)
{
    int code = ZIP_ER_OK;
    zip_t* archive = zip_open(path.c_str(), flags, &code);
    if (!archive) throw Failure(failure, errorText(code));
    // With zip_discard as the deleter, any pending changes are dropped unless zip_close has run.
    return {archive, &zip_discard};
}

// The Unix mode stored with the entry, or 0 when it was written by another system.
mode_t unixMode(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return 0;
    // The mode sits in the top 16 bits, so a stored link mode of 0120777 reads as S_ISLNK.
    return system == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
}

// The name's parts with backslashes read as slashes and empty parts dropped.
std::vector<std::string> nameParts(std::string_view name)
{
    // Example: "a\\b//c/" gives {"a", "b", "c"}; "." and ".." stay as parts for the caller's name
    // check.
    std::vector<std::string> parts;
    std::string part;
    for (const char c : name) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

// Makes `folder` a real folder; an item of another kind (a link too) in its place fails.
void makeFolder(const fs::path& folder)
{
    if (::mkdir(folder.c_str(), 0755) == 0) return;
    const int code = errno;
    struct stat status { };
    // EEXIST passes only when lstat, which does not follow links, finds a folder, so a link to a
    // folder fails.
    if (code == EEXIST && ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return;
    throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(folder), code);
}

fs::path makeFolders(const fs::path& destination, const std::vector<std::string>& parts, std::size_t count)
{
    fs::path folder = destination;
    // Each level goes through makeFolder, so a link or a file at any level of the path stops the
    // unpacking; a count of 0 returns destination itself.
    for (std::size_t i = 0; i < count; ++i) {
        folder /= parts[i];
        makeFolder(folder);
    }
    return folder;
}

void unpackFile(zip_t* archive, zip_uint64_t index, const fs::path& path, mode_t mode, std::uint64_t& total,
                std::uint64_t maximumBytes)
{
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(zip_fopen_index(archive, index, 0), &zip_fclose);
    if (!entry) throw Failure(Kind::damagedEntry, zip_strerror(archive));
    BasicFileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, (mode & 0111) != 0 ? 0755 : 0644));
    if (!file) throw BasicPlatformError("Could not create the file " + BasicFileWriting::quoted(path), errno);
    std::array<char, 65536> buffer;
    for (;;) {
        const zip_int64_t count = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (count < 0) throw Failure(Kind::damagedEntry, zip_file_strerror(entry.get()));
        if (count == 0) break;
        total += static_cast<std::uint64_t>(count);
        // total spans every entry of one extract call and is checked before the chunk is written.
        // With a limit of 100000, a second 65536-byte chunk throws and the first chunk stays on
        // disk.
        if (total > maximumBytes) throw Failure(Kind::tooLarge, "The unpacked files are larger than allowed.");
        BasicFileWriting::writeAll(file.get(), std::string_view(buffer.data(), static_cast<std::size_t>(count)), path);
    }
    // The close is checked because a write error may surface only there.
    if (file.close() != 0)
        throw BasicPlatformError("Could not write the file " + BasicFileWriting::quoted(path), errno);
}

void setMode(zip_t* archive, zip_int64_t index, mode_t mode)
{
    // Stores the mode in the upper 16 bits with Unix as the system, the form unixMode reads back.
    if (zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(mode) << 16) != 0) {
        throw Failure(Kind::writeFailed, zip_strerror(archive));
    }
}

void addItem(zip_t* archive, const fs::path& path, const std::string& name, Links links)
{
    struct stat status { };
    // lstat keeps a link from being followed to its target.
    if (::lstat(path.c_str(), &status) != 0)
        throw BasicPlatformError("Could not read " + BasicFileWriting::quoted(path), errno);
    const mode_t mode = status.st_mode;
    if (S_ISDIR(mode)) {
        const zip_int64_t index = zip_dir_add(archive, (name + "/").c_str(), ZIP_FL_ENC_UTF_8);
        if (index < 0) throw Failure(Kind::writeFailed, zip_strerror(archive));
        setMode(archive, index, mode);
        std::vector<fs::path> children;
        for (const auto& child : fs::directory_iterator(path)) children.push_back(child.path());
        // Children are sorted so that the same folder always packs in the same order.
        std::sort(children.begin(), children.end());
        for (const auto& child : children) addItem(archive, child, name + "/" + child.filename().string(), links);
        return;
    }
    zip_source_t* source = nullptr;
    if (S_ISREG(mode)) {
        source = zip_source_file(archive, path.c_str(), 0, -1);
    } else if (S_ISLNK(mode)) {
        if (links == Links::leftOut) return;
        // The link is stored as a link (its target as the data), never followed.
        std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) throw BasicPlatformError("Could not read the link " + BasicFileWriting::quoted(path), errno);
        // One byte more than the target length, so a link with an empty target still gets a buffer
        // rather than a call to malloc(0).
        void* data = std::malloc(static_cast<std::size_t>(length) + 1);
        if (!data) throw Failure(Kind::writeFailed, errorText(ZIP_ER_MEMORY));
        std::memcpy(data, target.data(), static_cast<std::size_t>(length));
        // With freep set, libzip frees data along with the source; data is freed here only when no
        // source was made.
        source = zip_source_buffer(archive, data, static_cast<zip_uint64_t>(length), 1);
        if (!source) std::free(data);
    } else {
        return; // devices, pipes and sockets hold no content to archive
    }
    if (!source) throw Failure(Kind::writeFailed, zip_strerror(archive));
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A source that zip_file_add refused still belongs to the caller, so it is freed here.
        zip_source_free(source);
        throw Failure(Kind::writeFailed, zip_strerror(archive));
    }
    setMode(archive, index, mode);
}

} // namespace

std::vector<Entry> listEntries(const fs::path& archivePath)
{
    const Archive archive = openArchive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS, Kind::unreadable);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t status;
        // The raw encoding gives the name bytes as stored, the same form that extract checks.
        if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_RAW, &status) != 0)
            throw Failure(Kind::unreadable, zip_strerror(archive.get()));
        Entry entry;
        entry.name = status.name ? status.name : "";
        // The size is 0 when libzip reports none.
        entry.size = (status.valid & ZIP_STAT_SIZE) != 0 ? status.size : 0;
        // Only a trailing '/' marks a folder here, while extract also treats a trailing backslash
        // as one.
        entry.isFolder = !entry.name.empty() && entry.name.back() == '/';
        entry.isSymbolicLink = S_ISLNK(unixMode(archive.get(), index));
        entries.push_back(std::move(entry));
    }
    return entries;
}

void extract(const fs::path& archivePath, const fs::path& destination, std::uint64_t maximumBytes,
             bool (*isSafeName)(std::string_view))
{
    const Archive archive = openArchive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS, Kind::unreadable);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::uint64_t total = 0;
    try {
        for (zip_int64_t i = 0; i < count; ++i) {
            const auto index = static_cast<zip_uint64_t>(i);
            const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
            if (!rawName) throw Failure(Kind::unreadable, zip_strerror(archive.get()));
            const std::string name = rawName;
            // The predicate sees the raw name before anything is created for that entry; entries
            // already unpacked stay when it fails.
            if (!isSafeName(name)) throw Failure(Kind::unsafeName, "Unsafe entry name.", name);
            const mode_t mode = unixMode(archive.get(), index);
            if (S_ISLNK(mode)) throw Failure(Kind::symbolicLink, "The archive holds a symbolic link.", name);
            const auto parts = nameParts(name);
            // A name made only of separators creates nothing.
            if (parts.empty()) continue;
            if (name.back() == '/' || name.back() == '\\') {
                makeFolders(destination, parts, parts.size());
                continue;
            }
            const fs::path folder = makeFolders(destination, parts, parts.size() - 1);
            unpackFile(archive.get(), index, folder / parts.back(), mode, total, maximumBytes);
        }
    } catch (const BasicPlatformError& error) {
        throw Failure(Kind::writeFailed, error.what());
    }
}

void pack(const fs::path& folder, const fs::path& archivePath, Links links)
{
    fs::path top = folder.lexically_normal();
    // For "out/pkg/", lexical normalisation keeps the trailing slash with an empty filename, so
    // its parent "out/pkg" is used instead.
    if (!top.has_filename()) top = top.parent_path();
    // ZIP_EXCL makes the call fail when an archive already exists at that path.
    Archive archive = openArchive(archivePath, ZIP_CREATE | ZIP_EXCL, Kind::writeFailed);
    try {
        // The root entry carries the folder's own name, so in that example every entry starts with
        // "pkg/".
        addItem(archive.get(), top, top.filename().string(), links);
    } catch (const BasicPlatformError& error) {
        throw Failure(Kind::writeFailed, error.what());
    } catch (const fs::filesystem_error& error) {
        throw Failure(Kind::writeFailed, error.what());
    }
    // Only zip_close writes the archive; if it fails, the handle stays owned and is discarded.
    if (zip_close(archive.get()) != 0) throw Failure(Kind::writeFailed, zip_strerror(archive.get()));
    (void)archive.release(); // closed and freed by zip_close
}

} // namespace OrvantaZipArchive
