/*
 * Keeps the cache of verified archives, each Cache/{slug}/{version}.zip beside a .sha256 sidecar
 * holding its lower-hex digest. Entries are classified with lstat, so a link never counts as a
 * folder or file. An archive without a readable, valid sidecar is treated as absent. There are two
 * ways to cache an archive: from bytes in memory or from a spooled download. Both check slug and
 * version, hash the bytes against the expected digest, create the slug folder and then hand over
 * to replaceCachedArchive. spoolDirectory creates the folder downloads are written into and sweeps
 * abandoned spool files from it.
 */
#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Registry/ORVRegistryClient/ORVRegistrySHA256.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryDurableFile.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageStore.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistrySemanticVersion.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryStableSort.hpp"
#include "Registry/ORVRegistryText.hpp"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Case = ORVRegistryStoreError::Case;
// A sidecar holds one digest and a newline; a longer sidecar is treated as holding no digest.
constexpr std::uint64_t maximumSidecarBytes = 4096;

enum class Kind { missing, folder, file, other };

// What is at `path`, without following a link (a link is "other").
Kind kindAt(const fs::path& path)
{
    struct stat status { };
    // Any lstat failure, not only a missing entry, reads as missing, so a path that cannot be
    // inspected is never used.
    if (::lstat(path.c_str(), &status) != 0) return Kind::missing;
    if (S_ISDIR(status.st_mode)) return Kind::folder;
    if (S_ISREG(status.st_mode)) return Kind::file;
    return Kind::other;
}

// The sidecar's digest, trimmed and lower-cased, when it is a plain file holding one.
std::optional<std::string> sidecarDigest(const fs::path& sidecar)
{
    if (kindAt(sidecar) != Kind::file) return std::nullopt;
    try {
        const std::string text = BasicBoundedFileReader::read(sidecar, maximumSidecarBytes);
        if (text.size() > maximumSidecarBytes || !BasicUnicode::isValidUTF8(text)) return std::nullopt;
        // A digest in capitals followed by a newline becomes the same digest in lower case without
        // the newline.
        std::string digest = ORVRegistryText::asciiLowercased(ORVRegistryText::trimmedWhitespaceAndNewlines(text));
        if (!ORVRegistryDigestText::isLowerHexDigest(digest)) return std::nullopt;
        return digest;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Names of a folder's entries that are not hidden.
std::vector<std::string> visibleEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return names;
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        // Dot entries are skipped, which keeps the ".download-….part" spool files out of the slug
        // list.
        if (!name.empty() && name.front() != '.') names.push_back(std::move(name));
    }
    return names;
}

bool endsWithZipIgnoringCase(const std::string& name)
{
    return name.size() > 4 && ORVRegistryText::asciiLowercased(name.substr(name.size() - 4)) == ".zip";
}

void requireComponents(std::string_view slug, std::string_view version)
{
    // Checked before any path is built, so a slug or version such as ".." or one holding a slash
    // never reaches the filesystem.
    if (!ORVRegistryInstalledPackageStore::isValidPathComponent(slug) ||
        !ORVRegistryInstalledPackageStore::isValidPathComponent(version))
        throw ORVRegistryStoreError::make(Case::invalidPathComponent);
}

void requireDigest(const std::string& actual, std::string_view expected)
{
    // The expected digest is lower-cased first, so one given in capitals still matches; any
    // difference throws checksumMismatch.
    if (!ORVRegistryDigestText::constantTimeEqual(actual, ORVRegistryText::asciiLowercased(expected)))
        throw ORVRegistryStoreError::make(Case::checksumMismatch);
}

} // namespace

// An existing folder "Foo" is reused for slug "foo", so spellings that differ in case share one
// folder. A link with that name is not a folder, so the plain Cache/{slug} is returned instead.
fs::path ORVRegistryInstalledPackageStore::slugFolder(std::string_view slug) const
{
    const std::string wanted = ORVRegistryText::asciiLowercased(slug);
    for (const auto& name : visibleEntries(cacheDirectory_))
        if (ORVRegistryText::asciiLowercased(name) == wanted && kindAt(cacheDirectory_ / name) == Kind::folder)
            return cacheDirectory_ / name;
    return cacheDirectory_ / std::string(slug);
}

std::vector<ORVRegistryCachedPackageArchive> ORVRegistryInstalledPackageStore::cachedArchives() const
{
    std::vector<ORVRegistryCachedPackageArchive> archives;
    if (kindAt(cacheDirectory_) != Kind::folder) return archives;
    for (const auto& slug : visibleEntries(cacheDirectory_)) {
        const fs::path folder = cacheDirectory_ / slug;
        if (kindAt(folder) != Kind::folder || !isValidPathComponent(slug)) continue;
        for (const auto& name : visibleEntries(folder)) {
            if (!endsWithZipIgnoringCase(name)) continue;
            const std::string version = name.substr(0, name.size() - 4);
            if (!isValidPathComponent(version) || kindAt(folder / name) != Kind::file) continue;
            const auto digest = sidecarDigest(folder / (name + ".sha256"));
            if (!digest) continue;
            archives.push_back({slug, version, *digest, folder / name});
        }
    }
    // Stable, so equal keys keep listing order. Slug "Alpha" comes before "beta". Within a slug,
    // 2.0.0 precedes 1.10.0, which precedes 1.9.0, because compare > 0 puts the higher version
    // first.
    ORVRegistryStableSort::sort(archives, [](const auto& a, const auto& b) {
        const int bySlug = BasicUnicode::caseInsensitiveCompare(a.slug, b.slug);
        if (bySlug != 0) return bySlug < 0;
        return ORVRegistrySemanticVersion::compare(a.version, b.version) > 0;
    });
    return archives;
}

std::pair<std::string, std::string>
ORVRegistryInstalledPackageStore::readVerifiedCachedArchive(std::string_view slug, std::string_view version) const
{
    requireComponents(slug, version);
    const fs::path folder = slugFolder(slug);
    const fs::path archive = folder / (std::string(version) + ".zip");
    // Each level is checked with lstat, so a link as the cache folder, slug folder or archive
    // reads as unavailable.
    if (kindAt(cacheDirectory_) != Kind::folder || kindAt(folder) != Kind::folder || kindAt(archive) != Kind::file)
        throw ORVRegistryStoreError::make(Case::cachedArchiveUnavailable);
    const auto digest = sidecarDigest(archive.string() + ".sha256");
    if (!digest) throw ORVRegistryStoreError::make(Case::cachedArchiveUnavailable);
    std::string bytes = BasicBoundedFileReader::read(archive, maximumArchiveBytes);
    if (bytes.size() > maximumArchiveBytes) throw ORVRegistryStoreError::make(Case::archiveTooLarge);
    const std::string actual = ORVRegistrySHA256::hexDigest(bytes);
    // The bytes are hashed again rather than trusting the sidecar, and this fresh digest is what
    // is returned with them.
    requireDigest(actual, *digest);
    return {std::move(bytes), actual};
}

// Swaps in one cached version: the old sidecar is removed, the archive is placed by `place`, and
// the new sidecar is written. A missing old sidecar is accepted, as on first caching. If `place`
// throws, the archive is left without a sidecar, which listing and reading treat as absent rather
// than as a mismatch.
void ORVRegistryInstalledPackageStore::replaceCachedArchive(const fs::path& folder, std::string_view version,
                                                            const std::string& digest,
                                                            const std::function<void(const fs::path&)>& place)
{
    const fs::path archive = folder / (std::string(version) + ".zip");
    const fs::path sidecar = archive.string() + ".sha256";
    // The old sidecar goes first: an archive is never listed with another archive's digest.
    if (::unlink(sidecar.c_str()) != 0 && errno != ENOENT)
        throw BasicPlatformError("Could not replace the file " + BasicFileWriting::quoted(sidecar), errno);
    place(archive);
    ORVRegistryDurableFile::replace(sidecar, digest + "\n");
}

fs::path ORVRegistryInstalledPackageStore::cacheVerifiedArchive(std::string_view bytes, std::string_view slug,
                                                                std::string_view version,
                                                                std::string_view expectedSHA256)
{
    requireComponents(slug, version);
    // Size and digest are both checked before the disk is touched, so a rejected download leaves
    // the cache unchanged.
    if (bytes.size() > maximumArchiveBytes) throw ORVRegistryStoreError::make(Case::archiveTooLarge);
    const std::string digest = ORVRegistrySHA256::hexDigest(bytes);
    requireDigest(digest, expectedSHA256);
    const fs::path folder = slugFolder(slug);
    ORVRegistryDurableFile::createFolderWithoutLinks(directory_, folder);
    replaceCachedArchive(folder, version, digest,
                         [&](const fs::path& archive) { ORVRegistryDurableFile::replace(archive, bytes); });
    return folder / (std::string(version) + ".zip");
}

fs::path ORVRegistryInstalledPackageStore::spoolDirectory()
{
    ORVRegistryDurableFile::createFolderWithoutLinks(directory_, cacheDirectory_);
    // Spool files of downloads that were killed are dropped once nobody can still be writing them.
    const auto staleBefore = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(cacheDirectory_, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".download-", 0) != 0 || name.size() < 5 || name.substr(name.size() - 5) != ".part") continue;
        std::error_code ignored;
        // last_write_time reports failure through `ignored` with the minimum time, which would
        // compare as stale; the !ignored test keeps such files.
        if (kindAt(entry.path()) == Kind::file && fs::last_write_time(entry.path(), ignored) < staleBefore && !ignored)
            fs::remove(entry.path(), ignored);
    }
    return cacheDirectory_;
}

fs::path ORVRegistryInstalledPackageStore::cacheVerifiedArchiveFile(const fs::path& spoolFile, std::string_view slug,
                                                                    std::string_view version,
                                                                    std::string_view expectedSHA256)
{
    // Removes the spool file on any exit, including a bad slug, a mismatch or a thrown error,
    // until the move into the cache disarms it.
    struct Discard {
        const fs::path& path;
        bool armed = true;
        ~Discard()
        {
            if (armed) ::unlink(path.c_str());
        }
    } discard{spoolFile};
    requireComponents(slug, version);
    // O_NOFOLLOW refuses a link at the spool path rather than following it.
    const int fd = ::open(spoolFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw BasicPlatformError("Could not open the file " + BasicFileWriting::quoted(spoolFile), errno);
    ORVRegistrySHA256::Hasher hasher;
    {
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat status { };
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
            throw BasicPlatformError("Could not read the file " + BasicFileWriting::quoted(spoolFile), EINVAL);
        // Rejects an oversized file before reading; the running total below guards the same cap if
        // more bytes arrive than fstat reported.
        if (static_cast<std::uint64_t>(status.st_size) > maximumArchiveBytes)
            throw ORVRegistryStoreError::make(Case::archiveTooLarge);
        std::string buffer(1 << 16, '\0');
        std::uint64_t total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                throw BasicPlatformError("Could not read the file " + BasicFileWriting::quoted(spoolFile), errno);
            if (n == 0) break;
            total += static_cast<std::uint64_t>(n);
            if (total > maximumArchiveBytes) throw ORVRegistryStoreError::make(Case::archiveTooLarge);
            hasher.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        }
        // The bytes reach the disk before the archive gets its name.
        if (::fsync(fd) != 0)
            throw BasicPlatformError("Could not write the file " + BasicFileWriting::quoted(spoolFile), errno);
    }
    const std::string digest = hasher.finishHex();
    requireDigest(digest, expectedSHA256);
    const fs::path folder = slugFolder(slug);
    ORVRegistryDurableFile::createFolderWithoutLinks(directory_, folder);
    // discard is disarmed only after moveReplacing returns, so a failed move still deletes the
    // spool file.
    replaceCachedArchive(folder, version, digest, [&](const fs::path& archive) {
        ORVRegistryDurableFile::moveReplacing(spoolFile, archive);
        discard.armed = false;
    });
    return folder / (std::string(version) + ".zip");
}
