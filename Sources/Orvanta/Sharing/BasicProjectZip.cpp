#include "Sharing/BasicProjectZip.hpp"

#include "Foundation/BasicUnicode.hpp"
#include "Sharing/BasicProjectArchiveError.hpp"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <system_error>

namespace fs = std::filesystem;
using Case = BasicProjectArchiveError::Case;

namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct DescriptorCloser {
    int fd;
    ~DescriptorCloser()
    {
        if (fd >= 0) ::close(fd);
    }
};

ZipHandle openForReading(const fs::path& zipFile)
{
    int error = 0;
    ZipHandle archive(zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) throw BasicProjectArchiveError(Case::invalidArchive);
    return archive;
}

std::uint32_t unixAttributes(mode_t type, mode_t permissions)
{
    return static_cast<std::uint32_t>(type | permissions) << 16;
}

void addEntry(zip_t* archive, const fs::path& path, const std::string& name, bool isFolder)
{
    zip_int64_t index = -1;
    if (isFolder) {
        index = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
        zip_source_t* source = zip_source_file(archive, path.c_str(), 0, -1);
        if (!source) throw BasicProjectArchiveError(Case::archiveToolFailed);
        index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) zip_source_free(source);
    }
    if (index < 0) throw BasicProjectArchiveError(Case::archiveToolFailed);
    const bool executable = !isFolder && ::access(path.c_str(), X_OK) == 0;
    const std::uint32_t attributes =
        isFolder ? unixAttributes(S_IFDIR, 0755) : unixAttributes(S_IFREG, executable ? 0755 : 0644);
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, attributes);
}

// The entry's file type from the Unix attributes that most archivers store, 0 when absent.
mode_t entryType(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return 0;
    if (system != ZIP_OPSYS_UNIX) return 0;
    return static_cast<mode_t>((attributes >> 16) & S_IFMT);
}

void writeEntry(zip_t* archive, zip_uint64_t index, const fs::path& target, std::uint64_t& total,
                std::uint64_t maximumBytes)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry) throw BasicProjectArchiveError(Case::archiveToolFailed);
    const DescriptorCloser out{::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (out.fd < 0) throw BasicProjectArchiveError(Case::archiveToolFailed);
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
        if (got < 0) throw BasicProjectArchiveError(Case::archiveToolFailed);
        if (got == 0) break;
        total += static_cast<std::uint64_t>(got);
        if (total > maximumBytes) throw BasicProjectArchiveError(Case::archiveTooLarge);
        for (zip_int64_t written = 0; written < got;) {
            const ssize_t done = ::write(out.fd, buffer + written, static_cast<std::size_t>(got - written));
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) throw BasicProjectArchiveError(Case::archiveToolFailed);
            written += done;
        }
    }
}

} // namespace

void BasicProjectZip::pack(const fs::path& folder, const fs::path& zipFile)
{
    int error = 0;
    ZipHandle archive(zip_open(zipFile.c_str(), ZIP_CREATE | ZIP_EXCL, &error));
    if (!archive) throw BasicProjectArchiveError(Case::archiveToolFailed);
    const std::string top = folder.filename().string();
    addEntry(archive.get(), folder, top + "/", true);
    std::error_code walkError;
    fs::recursive_directory_iterator walk(folder, walkError);
    if (walkError) throw BasicProjectArchiveError(Case::archiveToolFailed);
    for (; walk != fs::recursive_directory_iterator(); walk.increment(walkError)) {
        if (walkError) throw BasicProjectArchiveError(Case::archiveToolFailed);
        const fs::directory_entry& item = *walk;
        if (item.is_symlink()) continue;
        const std::string name = top + "/" + item.path().lexically_relative(folder).generic_string();
        if (item.is_directory())
            addEntry(archive.get(), item.path(), name + "/", true);
        else
            addEntry(archive.get(), item.path(), name, false);
    }
    if (walkError) throw BasicProjectArchiveError(Case::archiveToolFailed);
    // zip_close writes the file; on success the handle is gone.
    if (zip_close(archive.get()) != 0) throw BasicProjectArchiveError(Case::archiveToolFailed);
    (void)archive.release();
}

std::vector<std::string> BasicProjectZip::entryNames(const fs::path& zipFile)
{
    ZipHandle archive = openForReading(zipFile);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<std::string> names;
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
        if (!name || !BasicUnicode::isValidUTF8(name)) throw BasicProjectArchiveError(Case::invalidArchive);
        names.emplace_back(name);
    }
    return names;
}

bool BasicProjectZip::isSafeEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (part == ".." || part == ".") return false;
        start = end + 1;
    }
    return true;
}

void BasicProjectZip::extract(const fs::path& zipFile, const fs::path& destination, std::uint64_t maximumBytes)
{
    ZipHandle archive = openForReading(zipFile);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::uint64_t total = 0;
    for (zip_int64_t signedIndex = 0; signedIndex < count; ++signedIndex) {
        const auto index = static_cast<zip_uint64_t>(signedIndex);
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        if (!rawName) throw BasicProjectArchiveError(Case::invalidArchive);
        const std::string name(rawName);
        // Links are never made: the project could point outside itself through them.
        if (!isSafeEntryName(name) || entryType(archive.get(), index) == S_IFLNK)
            throw BasicProjectArchiveError(Case::invalidArchive);
        const fs::path target = destination / fs::path(name).relative_path();
        std::error_code error;
        if (name.back() == '/') {
            fs::create_directories(target, error);
            if (error) throw BasicProjectArchiveError(Case::archiveToolFailed);
            continue;
        }
        fs::create_directories(target.parent_path(), error);
        if (error) throw BasicProjectArchiveError(Case::archiveToolFailed);
        writeEntry(archive.get(), index, target, total, maximumBytes);
    }
}
