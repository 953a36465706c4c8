/*
 * Keeps a map from random identifiers to bookmark records for each library namespace in the
 * settings store, and serves the capability's operations over it. Each request decodes and checks
 * its payload, loads the store and resolves the named bookmark to a path. bookmarkTarget then
 * confines any relative path to that path before the file-access helpers read, write or list
 * through it. Changes are written back by saving the whole map. consentDetail runs the same
 * payload checks before the consent prompt, and perform dispatches after it.
 */
#include "CapabilityBroker/ORVFileBookmarks.hpp"

#include "Capabilities/ORVOSFileRecords.hpp"
#include "CapabilityBroker/ORVBrokerError.hpp"
#include "CapabilityBroker/ORVCapabilityFileAccess.hpp"
#include "CapabilityBroker/ORVCapabilityFilePicker.hpp"
#include "CapabilityBroker/ORVFileBookmarkData.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicSettingsStore.hpp"
#include "Foundation/BasicUUID.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Run/GuiThreadCall.hpp"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace ORVFileBookmarks {
namespace {
using Error = ORVBrokerError;
using Bytes = std::vector<std::uint8_t>;

// These limits cover the count and encoded size of a store (loadBookmarks, saveBookmarks),
// identifiers and relative paths, and the data read and written.
constexpr std::size_t maximumBookmarks = 64;
constexpr std::size_t maximumStoreBytes = 4 * 1024 * 1024;
constexpr std::size_t maximumIdentifierBytes = 64;
constexpr std::size_t maximumRelativePathBytes = 1024;
constexpr std::size_t maximumReadBytes = 1024 * 1024;
constexpr std::size_t maximumWriteBytes = 512 * 1024;

void invalid() { throw Error(Error::Case::invalidPayload); }

// Decodes a payload naming a bookmark and applies the identifier and path rules.
template <class Payload> Payload checkedPayload(const Bytes& bytes, bool checkPath)
{
    // Errors from the wire decoder propagate unchanged; only the identifier and path rules turn
    // into invalidPayload. revoke passes checkPath false, so its relativePath is not examined.
    auto payload = ORVOSWire::decode<Payload>(bytes);
    if (!validIdentifier(payload.identifier) || (checkPath && !validBookmarkRelativePath(payload.relativePath))) {
        invalid();
    }
    return payload;
}

ORVOSBookmarkWritePayload checkedWritePayload(const Bytes& bytes)
{
    auto payload = checkedPayload<ORVOSBookmarkWritePayload>(bytes, true);
    // 512 KiB is 524,288 bytes; a payload one byte larger is refused before consent.
    if (payload.data.size() > maximumWriteBytes) {
        invalid();
    }
    return payload;
}

// Loads the library's store, looks up the identifier, resolves its bookmark and hands the resolved
// path and a copy of the record to body. An unknown identifier throws invalidPayload. The copy
// keeps the record valid after the store goes out of scope.
template <class Body>
auto withResolvedBookmark(const std::string& identifier, const std::string& nameSpace, Body body)
    -> decltype(body(std::filesystem::path(), Record()))
{
    if (!validIdentifier(identifier)) {
        invalid();
    }
    const Store store = loadBookmarks(nameSpace);
    const auto found = store.find(identifier);
    if (found == store.end()) {
        invalid();
    }
    const Record record = found->second;
    const auto resolved = ORVFileBookmarkData::resolve(record.bookmarkData);
    // A stale bookmark is rewritten to describe the item now at the stored path, keeping its name
    // and kind. The store is loaded again instead of editing the first copy, so a change saved in
    // between is not overwritten.
    if (resolved.isStale) {
        Store current = loadBookmarks(nameSpace);
        current[identifier] = Record{ORVFileBookmarkData::create(resolved.location), record.name, record.kind};
        saveBookmarks(current, nameSpace);
    }
    return body(resolved.location, record);
}

// The path with its symbolic links resolved, a link whose target does not exist yet included (a
// write would create that target).
std::filesystem::path resolvedPath(const std::filesystem::path& path)
{
    std::filesystem::path current = path.lexically_normal();
    // Follows up to 40 links by hand, reading each relative target against the link's own folder.
    // A dangling link therefore ends at its target's name before weakly_canonical resolves what
    // exists of the rest.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(current); ++hops) {
        const std::filesystem::path next = std::filesystem::read_symlink(current);
        current = (next.is_absolute() ? next : current.parent_path() / next).lexically_normal();
    }
    return std::filesystem::weakly_canonical(current);
}

Bytes select(const std::string& nameSpace)
{
    const ORVCapabilityFilePicker::Panel panel{
        QString::fromUtf8("Choose a file or folder to remember for %1").arg(QString::fromStdString(nameSpace)),
        "Orvanta will store a security-scoped bookmark in this app's private container.",
        "Remember",
        ORVCapabilityFilePicker::Selection::fileOrFolder,
        {},
        {}};
    // The picker runs on the GUI thread and this queue waits for the answer; closing it without a
    // choice is reported as cancelled.
    const auto chosen = onGuiThread([&] { return ORVCapabilityFilePicker::run(panel); });
    if (!chosen) {
        throw Error(Error::Case::cancelled);
    }
    const auto facts = ORVCapabilityFileAccess::facts(*chosen);
    // Anything other than a folder or a regular file is refused before a bookmark is made.
    if (!facts.isDirectory && !facts.isRegularFile) {
        throw Error(Error::Case::notRegularFile);
    }
    Record record{ORVFileBookmarkData::create(*chosen), chosen->filename().string(),
                  facts.isDirectory ? "directory" : "file"};
    // A lowercased random UUID is 36 characters, within validIdentifier's limit of 64 letters,
    // digits and hyphens.
    const std::string identifier = BasicUnicode::lowercased(BasicUUID::randomText());
    // Loaded after the panel closes, so bookmarks saved while it was open are kept. A 65th entry
    // makes saveBookmarks throw payloadTooLarge, and nothing is stored.
    Store store = loadBookmarks(nameSpace);
    store[identifier] = record;
    saveBookmarks(store, nameSpace);
    return ORVOSWire::encode(ORVOSBookmarkSummary{identifier, record.name, record.kind});
}

Bytes list(const std::string& nameSpace)
{
    std::vector<ORVOSBookmarkSummary> summaries;
    // The map iterates in identifier order, so the summaries come sorted by identifier; the
    // bookmark data itself is never returned.
    for (const auto& [identifier, record] : loadBookmarks(nameSpace)) {
        summaries.push_back({identifier, record.name, record.kind});
    }
    return ORVOSWire::encode(summaries);
}

Bytes read(const Bytes& bytes, const std::string& nameSpace)
{
    const auto payload = checkedPayload<ORVOSBookmarkFilePayload>(bytes, true);
    return withResolvedBookmark(payload.identifier, nameSpace, [&](const auto& root, const Record& record) {
        // For a file bookmark the target is the file itself; for a folder bookmark it is the
        // relative path below the folder. A file over 1 MiB throws payloadTooLarge.
        const auto target = bookmarkTarget(root, record, payload.relativePath);
        const std::string data =
            ORVCapabilityFileAccess::readRegularFile(target, maximumReadBytes, Error::Case::payloadTooLarge);
        return ORVOSWire::encode(
            ORVOSBookmarkReadResult{payload.identifier, target.filename().string(), Bytes(data.begin(), data.end())});
    });
}

Bytes write(const Bytes& bytes, const std::string& nameSpace)
{
    const auto payload = checkedWritePayload(bytes);
    return withResolvedBookmark(payload.identifier, nameSpace, [&](const auto& root, const Record& record) {
        const auto target = bookmarkTarget(root, record, payload.relativePath);
        // The containing folder must already exist; this write never creates folders.
        if (!ORVCapabilityFileAccess::facts(target.parent_path()).isDirectory) {
            throw Error(Error::Case::directoryUnavailable);
        }
        struct stat status { };
        // When lstat succeeds, something (even a link) exists at the target, and facts must then
        // report a regular file. A missing target is simply created by the write.
        if (::lstat(target.c_str(), &status) == 0 && !ORVCapabilityFileAccess::facts(target).isRegularFile) {
            throw Error(Error::Case::notRegularFile);
        }
        BasicFileWriting::writeAtomically(
            target, std::string_view(reinterpret_cast<const char*>(payload.data.data()), payload.data.size()));
        // The reply reports the payload size: a 300-byte write answers "Wrote 300 bytes through
        // the saved bookmark." with count 300.
        const auto count = static_cast<std::int64_t>(payload.data.size());
        return ORVOSWire::encode(ORVOSBookmarkOperationResult{
            "Wrote " + std::to_string(count) + " bytes through the saved bookmark.", count});
    });
}

Bytes listDirectory(const Bytes& bytes, const std::string& nameSpace)
{
    const auto payload = checkedPayload<ORVOSBookmarkFilePayload>(bytes, true);
    return withResolvedBookmark(payload.identifier, nameSpace, [&](const auto& root, const Record& record) {
        // Only folder bookmarks can be listed, whatever the relative path; a file bookmark gives
        // directoryUnavailable.
        if (record.kind != "directory") {
            throw Error(Error::Case::directoryUnavailable);
        }
        const auto target = bookmarkTarget(root, record, payload.relativePath);
        if (!ORVCapabilityFileAccess::facts(target).isDirectory) {
            throw Error(Error::Case::directoryUnavailable);
        }
        // Each entry's fields are moved into the wire record; wasTruncated tells the library that
        // the helper stopped before the end of the folder.
        auto listing = ORVCapabilityFileAccess::list(target, true);
        ORVOSBookmarkDirectoryListing reply{{}, listing.wasTruncated};
        for (auto& item : listing.items) {
            reply.items.push_back({std::move(item.name), std::move(item.kind), item.size, item.modifiedAt});
        }
        return ORVOSWire::encode(reply);
    });
}

Bytes revoke(const Bytes& bytes, const std::string& nameSpace)
{
    const auto payload = checkedPayload<ORVOSBookmarkFilePayload>(bytes, false);
    Store store = loadBookmarks(nameSpace);
    // erase answering 0 means the identifier is not in this namespace's store, which is reported
    // like any bad payload; the bookmarked item itself is left untouched.
    if (store.erase(payload.identifier) == 0) {
        invalid();
    }
    saveBookmarks(store, nameSpace);
    return ORVOSWire::encode(ORVOSBookmarkOperationResult{"Persistent bookmark revoked.", 0});
}
} // namespace

std::string storeKey(const std::string& nameSpace)
{
    // The namespace is lowercased, so namespaces that differ only in letter case share one store.
    return "io.orvanta.didirodizu.os-sdk.bookmarks." + BasicUnicode::lowercased(nameSpace);
}

Store loadBookmarks(const std::string& nameSpace)
{
    // No stored value means an empty store. A value that is not a string, or fails to decode,
    // throws instead of being treated as empty.
    const auto value = BasicSettingsStore::read(storeKey(nameSpace));
    if (!value) {
        return {};
    }
    if (!value->is_string()) {
        throw ORVOSDecodingError("The stored bookmarks are not a data value.");
    }
    Store store = ORVOSWire::decode<Store>(value->get<std::string>());
    // A stored map of more than 64 entries is refused on load, just as saveBookmarks refuses to
    // write one.
    if (store.size() > maximumBookmarks) {
        invalid();
    }
    return store;
}

void saveBookmarks(const Store& store, const std::string& nameSpace)
{
    // Both the count (64) and the encoded size (4 MiB) are checked before anything is written, so
    // a refused save leaves the previous store in place.
    if (store.size() > maximumBookmarks) {
        throw Error(Error::Case::payloadTooLarge);
    }
    const std::string text = ORVOSWire::encodeText(store);
    if (text.size() > maximumStoreBytes) {
        throw Error(Error::Case::payloadTooLarge);
    }
    BasicSettingsStore::write(storeKey(nameSpace), text);
}

bool validIdentifier(const std::string& identifier)
{
    // Accepts 1 to 64 ASCII letters, digits and hyphens: "a1-B" passes, while "a_b" and an empty
    // identifier do not.
    if (identifier.empty() || identifier.size() > maximumIdentifierBytes) {
        return false;
    }
    return std::all_of(identifier.begin(), identifier.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

bool validBookmarkRelativePath(const std::optional<std::string>& relativePath)
{
    // No path means the bookmark's root itself, which is always allowed.
    if (!relativePath) {
        return true;
    }
    const std::string& path = *relativePath;
    // A path that is present must be relative, 1 to 1,024 bytes long and free of NUL bytes.
    if (path.empty() || path.size() > maximumRelativePathBytes || path.front() == '/' ||
        path.find('\0') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    // Splits on '/' and refuses any empty, "." or ".." part: "docs/a.txt" passes, while
    // "docs//a.txt", "docs/" and "../x" fail.
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
        start = slash + 1;
    }
}

std::filesystem::path bookmarkTarget(const std::filesystem::path& root, const Record& record,
                                     const std::optional<std::string>& relativePath)
{
    std::filesystem::path target = root;
    // A file record takes no relative path, a folder record appends a checked one, and any other
    // kind is refused.
    if (record.kind == "file") {
        if (relativePath && !relativePath->empty()) {
            invalid();
        }
    } else if (record.kind == "directory") {
        if (relativePath) {
            if (!validBookmarkRelativePath(relativePath)) {
                invalid();
            }
            target /= *relativePath;
        }
    } else {
        invalid();
    }
    // Both sides are compared after resolving links, so a link inside the folder that points
    // elsewhere is caught. With root "/home/u/Docs", "/home/u/Docs/a.txt" passes but
    // "/home/u/Docs2/a.txt" fails, because the compared prefix keeps its trailing slash.
    const std::string rootPath = resolvedPath(root).string();
    const std::string targetPath = resolvedPath(target).string();
    // The root itself is allowed; this is how a file bookmark without a relative path returns.
    if (targetPath == rootPath) {
        return target;
    }
    const std::string prefix = rootPath.ends_with('/') ? rootPath : rootPath + "/";
    if (!targetPath.starts_with(prefix)) {
        invalid();
    }
    return target;
}

std::string consentDetail(const std::string& operation, const std::vector<std::uint8_t>& payload)
{
    // Each branch checks the payload the way perform will, so a malformed request fails before the
    // user is asked. "select" and "list" read no payload.
    if (operation == "select") {
        return "Choose one file or folder to create a persistent security-scoped bookmark for this library. The "
               "selected location can be accessed later through this bookmark until you revoke it.";
    }
    if (operation == "list") {
        return "List the saved file/folder bookmarks owned by this library. No file contents will be read.";
    }
    if (operation == "read") {
        checkedPayload<ORVOSBookmarkFilePayload>(payload, true);
        return "Read up to 1 MiB from a file reached through a persistent bookmark owned by this library. Relative "
               "paths are constrained to the selected folder; arbitrary absolute paths are not accepted.";
    }
    if (operation == "write") {
        checkedWritePayload(payload);
        return "Write up to 512 KiB through a persistent bookmark owned by this library. The destination must be "
               "the selected file or a safe relative path inside the selected folder.";
    }
    if (operation == "list-directory") {
        checkedPayload<ORVOSBookmarkFilePayload>(payload, true);
        return "List up to 200 immediate, non-hidden entries in a folder reached through this library's persistent "
               "bookmark. No contents are opened.";
    }
    if (operation == "revoke") {
        checkedPayload<ORVOSBookmarkFilePayload>(payload, false);
        return "Revoke one persistent file/folder bookmark owned by this library. Future access using that "
               "bookmark will fail.";
    }
    throw ORVBrokerError::unsupported(capability, operation);
}

std::vector<std::uint8_t> perform(const std::string& operation, const std::vector<std::uint8_t>& payload,
                                  const std::string& nameSpace)
{
    // Each operation decodes and checks its own payload again, so perform does not depend on
    // consentDetail having run.
    if (operation == "select") return select(nameSpace);
    if (operation == "list") return list(nameSpace);
    if (operation == "read") return read(payload, nameSpace);
    if (operation == "write") return write(payload, nameSpace);
    if (operation == "list-directory") return listDirectory(payload, nameSpace);
    if (operation == "revoke") return revoke(payload, nameSpace);
    throw ORVBrokerError::unsupported(capability, operation);
}

} // namespace ORVFileBookmarks
