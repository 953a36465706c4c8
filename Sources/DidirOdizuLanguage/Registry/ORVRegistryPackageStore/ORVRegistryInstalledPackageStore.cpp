/*
 * Keeps the list of installed registry packages as one JSON array file in the store folder, beside
 * a Cache subfolder. Every change (install, pin, unpin, uninstall) takes one process-wide mutex,
 * reads the whole index, edits the records in memory, and writes the whole array back through
 * ORVRegistryDurableFile::replace. A reader therefore sees either the old index or the new one.
 * Reading is forgiving: an oversized, unreadable or undecodable index reads as empty, and save
 * sets such a file aside before overwriting it. Package paths are checked against the resolved
 * store root.
 */
#include "Registry/ORVRegistryPackageStore/ORVRegistryInstalledPackageStore.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Foundation/BasicUserDirectories.hpp"
#include "Packages/BasicJSONCodingError.hpp"
#include "Registry/ORVRegistryClient/ORVRegistrySHA256.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryDurableFile.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryStableSort.hpp"
#include "Registry/ORVRegistryPackageStore/ORVRegistryStoreRecords.hpp"
#include "Registry/ORVRegistryText.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Changes of the index read it, change it and write it whole; the shelf makes them from more than
// one thread, so they take turns or one change would overwrite another.
std::mutex& indexChangeMutex()
{
    // A function-local static, so the mutex is constructed on first use without depending on
    // static initialization order.
    static std::mutex mutex;
    return mutex;
}

using Case = ORVRegistryStoreError::Case;

// Seconds between 1970-01-01 and 2001-01-01, both UTC.
constexpr double referenceDateOffset = 978307200.0;

double nowSinceReferenceDate()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Unix seconds minus the offset. For example, Unix time 978307260 gives 60.
    return std::chrono::duration<double>(now).count() - referenceDateOffset;
}

std::string utcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    // Produces a UTC stamp with no separators (year, month, day, "T", hour, minute, second, "Z")
    // for naming set-aside files. gmtime_r avoids the shared buffer that gmtime uses.
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    // Exact equality is checked first to skip lower-casing in the common case.
    return a == b || BasicUnicode::lowercased(a) == BasicUnicode::lowercased(b);
}

void requireComponents(std::string_view slug, std::string_view version)
{
    // Both values become pieces of paths under Cache, so each must pass isValidPathComponent
    // before use.
    if (!ORVRegistryInstalledPackageStore::isValidPathComponent(slug) ||
        !ORVRegistryInstalledPackageStore::isValidPathComponent(version))
        throw ORVRegistryStoreError::make(Case::invalidPathComponent);
}

} // namespace

// Reading the index, shared with the dependency operations.
std::optional<std::vector<ORVRegistryInstalledPackageRecord>>
ORVRegistryStoreRecords::decodeIndex(std::string_view text)
{
    // Any parse error or bad record yields nullopt. One bad record in an otherwise good array
    // does, and so does a document that is not an array.
    try {
        const nlohmann::json document = BasicJSONCoding::parse(text);
        if (!document.is_array()) return std::nullopt;
        std::vector<ORVRegistryInstalledPackageRecord> records;
        records.reserve(document.size());
        for (const auto& item : document) records.push_back(ORVRegistryInstalledPackageRecord::fromJSON(item));
        return records;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<ORVRegistryInstalledPackageRecord> ORVRegistryStoreRecords::read(const fs::path& index)
{
    std::vector<ORVRegistryInstalledPackageRecord> records;
    try {
        const std::string text =
            BasicBoundedFileReader::read(index, ORVRegistryInstalledPackageStore::maximumIndexBytes);
        // Text longer than maximumIndexBytes is treated as no index.
        if (text.size() > ORVRegistryInstalledPackageStore::maximumIndexBytes) return {};
        if (auto decoded = decodeIndex(text)) records = std::move(*decoded);
    } catch (const std::exception&) {
        return {};
    }
    // Sorts by plain string comparison. Case matters, and versions compare as text, so "1.10.0"
    // sorts before "1.9.0".
    ORVRegistryStableSort::sort(records, [](const auto& a, const auto& b) {
        if (a.slug != b.slug) return a.slug < b.slug;
        return a.version < b.version;
    });
    return records;
}

fs::path ORVRegistryStoreRecords::joined(const fs::path& directory, std::string_view relative)
{
    // Joins the parts as text and then normalises them, so a relative path that starts with "/"
    // stays under the directory ("a" + "/" + "/x" gives "a//x", which becomes "a/x"). ".." parts
    // can still climb out, so callers check the result with strictlyInside.
    return fs::path(directory.string() + "/" + std::string(relative)).lexically_normal();
}

bool ORVRegistryStoreRecords::strictlyInside(const fs::path& path, const fs::path& root)
{
    // The root itself does not count as inside.
    return path != root && BasicFileWriting::isInside(path, root);
}

ORVRegistryInstalledPackageStore::ORVRegistryInstalledPackageStore(std::optional<fs::path> directory)
    : directory_((directory ? *directory : defaultDirectory()).lexically_normal())
{
    std::string text = directory_.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    directory_ = text;
    cacheDirectory_ = directory_ / "Cache";
    index_ = directory_ / "installed-packages.json";
}

fs::path ORVRegistryInstalledPackageStore::defaultDirectory()
{
    return BasicUserDirectories::dataHomeDirectory() / "Orvanta" / "DownloadedPackages";
}

bool ORVRegistryInstalledPackageStore::isValidPathComponent(std::string_view component)
{
    // Accepts 1 to 128 ASCII characters: a letter or digit first, then letters, digits, '.', '_'
    // or '-'. For example, "my-pkg" and "1.2.0" pass, while ".hidden", ".." and "a/b" fail.
    if (component.empty() || component.size() > 128) return false;
    const auto alphanumeric = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    if (!alphanumeric(component.front())) return false;
    return std::all_of(component.begin(), component.end(),
                       [&](char c) { return alphanumeric(c) || c == '.' || c == '_' || c == '-'; });
}

std::vector<ORVRegistryInstalledPackageRecord> ORVRegistryInstalledPackageStore::records() const
{
    return ORVRegistryStoreRecords::read(index_);
}

fs::path ORVRegistryInstalledPackageStore::resolvedRoot() const
{
    std::error_code error;
    const fs::path root = fs::weakly_canonical(directory_, error);
    // Falls back to the unresolved folder when resolution fails.
    return error ? directory_ : root;
}

fs::path ORVRegistryInstalledPackageStore::packageURL(const ORVRegistryInstalledPackageRecord& record) const
{
    return ORVRegistryStoreRecords::joined(directory_, record.packageRelativePath);
}

void ORVRegistryInstalledPackageStore::save(const std::vector<ORVRegistryInstalledPackageRecord>& records) const
{
    std::error_code error;
    fs::create_directories(directory_, error);
    if (error)
        throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(directory_), error.value());
    // An index that no longer decodes is kept aside rather than silently replaced.
    if (fs::is_regular_file(fs::symlink_status(index_, error))) {
        bool damaged = true;
        try {
            const std::string text = BasicBoundedFileReader::read(index_, maximumIndexBytes);
            // A read that throws leaves damaged true as well.
            damaged = text.size() > maximumIndexBytes || !ORVRegistryStoreRecords::decodeIndex(text);
        } catch (const std::exception&) {
        }
        if (damaged) {
            const fs::path aside = index_.string() + ".damaged-" + utcStamp();
            // The rename's error is ignored, and the write below goes ahead either way.
            fs::rename(index_, aside, error);
        }
    }
    nlohmann::json document = nlohmann::json::array();
    for (const auto& record : records) document.push_back(record.toJSON());
    ORVRegistryDurableFile::replace(index_, BasicJSONCoding::dump(document, true) + "\n");
}

void ORVRegistryInstalledPackageStore::recordInstallation(std::string_view slug, std::string_view version,
                                                          std::string_view sha256, const fs::path& packageURL,
                                                          std::vector<std::string> dependencyNames)
{
    const std::lock_guard lock(indexChangeMutex());
    requireComponents(slug, version);
    const fs::path root = resolvedRoot();
    std::error_code error;
    // The package path is resolved through links before the inside check, so a link that leads out
    // of the store is refused.
    const fs::path package = fs::weakly_canonical(packageURL.lexically_normal(), error);
    if (error || !ORVRegistryStoreRecords::strictlyInside(package, root) || !fs::exists(package, error))
        throw ORVRegistryStoreError::make(Case::packageOutsideStore);
    // Cuts off the root and one separator. For example, root "/s" and package
    // "/s/Packages/foo/1.0" give "Packages/foo/1.0".
    const std::string relative = package.string().substr(root.string().size() + 1);

    std::optional<std::string> pin;
    // A pin already on this slug and version is carried over. The slug is compared ignoring case
    // and the version exactly.
    for (const auto& record : records())
        if (equalIgnoringCase(record.slug, slug) && record.version == version) {
            pin = record.pinnedVersion;
            break;
        }
    ORVRegistryInstalledPackageRecord installed;
    installed.slug = std::string(slug);
    installed.version = std::string(version);
    installed.sha256 = ORVRegistryText::asciiLowercased(sha256);
    installed.packageRelativePath = relative;
    // Keeps the slug's given case, so this path may differ in case from the lower-cased id.
    installed.archiveRelativePath = "Cache/" + installed.slug + "/" + installed.version + ".zip";
    installed.installedAt = nowSinceReferenceDate();
    installed.pinnedVersion = pin;
    // Sorting makes the same set of names always store in the same order.
    std::sort(dependencyNames.begin(), dependencyNames.end());
    installed.dependencyNames = std::move(dependencyNames);

    auto current = records();
    const std::string id = installed.id();
    // Reinstalling replaces the record with the same id instead of adding a duplicate. The index
    // is read a second time here.
    std::erase_if(current, [&](const auto& record) { return record.id() == id; });
    current.push_back(std::move(installed));
    save(current);
}

void ORVRegistryInstalledPackageStore::pin(std::string_view slug, std::string_view version)
{
    const std::lock_guard lock(indexChangeMutex());
    auto current = records();
    const bool installed = std::any_of(current.begin(), current.end(), [&](const auto& record) {
        return equalIgnoringCase(record.slug, slug) && record.version == version;
    });
    if (!installed) throw ORVRegistryStoreError::packageNotInstalled(std::string(slug), std::string(version));
    // Every installed version of the slug gets the same pin, so isPinned is true on all of them.
    for (auto& record : current)
        if (equalIgnoringCase(record.slug, slug)) record.pinnedVersion = std::string(version);
    save(current);
}

void ORVRegistryInstalledPackageStore::unpin(std::string_view slug)
{
    const std::lock_guard lock(indexChangeMutex());
    auto current = records();
    for (auto& record : current)
        if (equalIgnoringCase(record.slug, slug)) record.pinnedVersion.reset();
    // An unknown slug changes nothing, but the index is still rewritten.
    save(current);
}

void ORVRegistryInstalledPackageStore::uninstall(std::string_view slug, std::string_view version)
{
    const std::lock_guard lock(indexChangeMutex());
    auto current = records();
    const auto found = std::find_if(current.begin(), current.end(), [&](const auto& record) {
        return equalIgnoringCase(record.slug, slug) && record.version == version;
    });
    if (found == current.end())
        throw ORVRegistryStoreError::packageNotInstalled(std::string(slug), std::string(version));
    const ORVRegistryInstalledPackageRecord removed = *found;

    // The folder's parent is resolved through links; the folder itself, if it is a link, is
    // removed as a link.
    const fs::path lexical = packageURL(removed);
    const fs::path root = resolvedRoot();
    std::error_code error;
    // Only the parent is resolved. The last part keeps its own name, so a link there is removed as
    // a link and its target is left alone.
    const fs::path parent = fs::weakly_canonical(lexical.parent_path(), error);
    const fs::path target = error ? fs::path() : parent / lexical.filename();
    // The lexical path must lie under the store folder and the resolved target under the resolved
    // root. An empty filename (a path ending in "/") is refused so that a parent folder is never
    // removed.
    if (error || lexical.filename().empty() || !ORVRegistryStoreRecords::strictlyInside(lexical, directory_) ||
        !ORVRegistryStoreRecords::strictlyInside(target, root))
        throw ORVRegistryStoreError::make(Case::packageOutsideStore);
    // symlink_status lets a dangling link still count as existing. A remove_all failure throws
    // before the index changes.
    if (fs::exists(fs::symlink_status(target, error))) fs::remove_all(target);

    const std::string id = removed.id();
    std::erase_if(current, [&](const auto& record) { return record.id() == id; });
    // Pins on the remaining versions that pointed at the removed version are cleared.
    for (auto& record : current)
        if (equalIgnoringCase(record.slug, removed.slug) && record.pinnedVersion == removed.version)
            record.pinnedVersion.reset();
    save(current);
}
