/*
 * Persists capability grants as a JSON array of records in one file and answers lookups, grants
 * and revocations against it. Each call that touches the file holds the mutex while it reads
 * through loadLocked. For changes, it then writes the whole list back through writeLocked, so a
 * read-modify-write is not interleaved with another call on the same object. Grants are matched by
 * their normalized key, and any write leaves only the grants that loaded as valid.
 */
#include "ORVOSCapabilityGrantStore.hpp"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "Capabilities/ORVOSCapabilityText.hpp"
#include "Capabilities/ORVOSPrivateFile.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Foundation/BasicUserDirectories.hpp"

namespace {

// Counted in bytes of the trimmed namespace; beyond that, a namespace may hold any characters,
// unlike capability and operation.
constexpr std::size_t maximumNamespaceBytes = 128;
constexpr std::size_t maximumIdentifierLength = 96;

// ^[a-z0-9][a-z0-9.-]{0,95}$
bool isIdentifier(std::string_view text)
{
    // Works on bytes, so non-ASCII characters and upper-case letters fail; a stored capability
    // "Camera" is dropped on load, while make already lower-cases new ones.
    if (text.empty() || text.size() > maximumIdentifierLength) return false;
    auto isLowerOrDigit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    if (!isLowerOrDigit(text.front())) return false;
    return std::all_of(text.begin(), text.end(), [&](char c) { return isLowerOrDigit(c) || c == '.' || c == '-'; });
}

// One bad element empties the whole list, as does anything that is not an array of records.
std::vector<ORVOSCapabilityGrant> decode(const std::string& bytes)
{
    // With exceptions off, malformed JSON yields a discarded value, which is not an array, so it
    // gives no grants.
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (!document.is_array()) return {};
    std::vector<ORVOSCapabilityGrant> grants;
    for (const nlohmann::json& element : document) {
        if (!element.is_object()) return {};
        const auto capability = element.find("capability");
        const auto grantedAt = element.find("grantedAt");
        const auto namespaceName = element.find("namespace");
        const auto operation = element.find("operation");
        // Extra keys are ignored; grantedAt may be an integer or a floating-point number, and is
        // read as double.
        if (capability == element.end() || !capability->is_string() || grantedAt == element.end() ||
            !grantedAt->is_number() || namespaceName == element.end() || !namespaceName->is_string() ||
            operation == element.end() || !operation->is_string())
            return {};
        // Values go in as stored; isValid filters them later in loadLocked.
        grants.push_back({namespaceName->get<std::string>(), capability->get<std::string>(),
                          operation->get<std::string>(), ORVOSTimePoint{grantedAt->get<double>()}});
    }
    return grants;
}

std::string encode(const std::vector<ORVOSCapabilityGrant>& grants)
{
    // An explicit array makes an empty list encode as [] rather than null.
    nlohmann::json document = nlohmann::json::array();
    for (const ORVOSCapabilityGrant& grant : grants) {
        document.push_back({{"capability", grant.capability},
                            {"grantedAt", grant.grantedAt.secondsSinceReferenceDate},
                            {"namespace", grant.namespaceName},
                            {"operation", grant.operation}});
    }
    return document.dump(2); // an object's keys come out sorted
}

} // namespace

// The path is made absolute against the working directory at construction and its . and ..
// segments are collapsed; value_or evaluates defaultFileURL() even when a path is passed.
ORVOSCapabilityGrantStore::ORVOSCapabilityGrantStore(std::optional<std::filesystem::path> fileURL)
    : fileURL_(std::filesystem::absolute(fileURL.value_or(defaultFileURL())).lexically_normal())
{
}

std::filesystem::path ORVOSCapabilityGrantStore::defaultFileURL()
{
    return BasicUserDirectories::dataHomeDirectory() / "Orvanta" / "CapabilityGrants.json";
}

bool ORVOSCapabilityGrantStore::isValid(const ORVOSCapabilityGrant& grant)
{
    // Capability and operation must be identifiers after trimming: " camera " passes, "Camera"
    // does not.
    const std::string namespaceName = ORVOSCapabilityText::trimmed(grant.namespaceName);
    return !namespaceName.empty() && namespaceName.size() <= maximumNamespaceBytes &&
        isIdentifier(ORVOSCapabilityText::trimmed(grant.capability)) &&
        isIdentifier(ORVOSCapabilityText::trimmed(grant.operation));
}

std::vector<ORVOSCapabilityGrant> ORVOSCapabilityGrantStore::grants() const
{
    std::vector<ORVOSCapabilityGrant> grants;
    {
        std::lock_guard guard(lock_);
        grants = loadLocked();
    }
    // stable_sort keeps file order among grants that compare equal, such as "MyLib" and "mylib"
    // entries with the same capability and operation.
    std::stable_sort(grants.begin(), grants.end(), [](const ORVOSCapabilityGrant& a, const ORVOSCapabilityGrant& b) {
        if (const int order = BasicUnicode::caseInsensitiveCompare(a.namespaceName, b.namespaceName); order != 0)
            return order < 0;
        if (a.capability != b.capability) return a.capability < b.capability;
        return a.operation < b.operation;
    });
    return grants;
}

bool ORVOSCapabilityGrantStore::isGranted(std::string_view namespaceName, std::string_view capability,
                                          std::string_view operation) const
{
    // Each stored grant's id() is recomputed, so " MyLib " matches a stored "MyLib" or "mylib".
    const std::string key = ORVOSCapabilityGrant::key(namespaceName, capability, operation);
    std::lock_guard guard(lock_);
    const std::vector<ORVOSCapabilityGrant> grants = loadLocked();
    return std::any_of(grants.begin(), grants.end(),
                       [&](const ORVOSCapabilityGrant& grant) { return grant.id() == key; });
}

ORVOSCapabilityGrant ORVOSCapabilityGrantStore::grant(std::string_view namespaceName, std::string_view capability,
                                                      std::string_view operation)
{
    const ORVOSCapabilityGrant grant =
        ORVOSCapabilityGrant::make(namespaceName, capability, operation, ORVOSTimePoint::now());
    // Validation comes before the lock and any file access, so an invalid identity throws without
    // touching the file.
    if (!isValid(grant)) throw StoreError();
    const std::string key = grant.id();
    std::lock_guard guard(lock_);
    std::vector<ORVOSCapabilityGrant> grants = loadLocked();
    // Erasing every stored grant with this key, whatever its namespace case, and then appending
    // leaves one entry for the key, now last and with a fresh grantedAt.
    std::erase_if(grants, [&](const ORVOSCapabilityGrant& stored) { return stored.id() == key; });
    grants.push_back(grant);
    writeLocked(grants);
    return grant;
}

bool ORVOSCapabilityGrantStore::revoke(std::string_view namespaceName, std::string_view capability,
                                       std::string_view operation)
{
    // Unvalidated: a key that can never be valid matches nothing and returns false.
    const std::string key = ORVOSCapabilityGrant::key(namespaceName, capability, operation);
    std::lock_guard guard(lock_);
    std::vector<ORVOSCapabilityGrant> grants = loadLocked();
    if (std::erase_if(grants, [&](const ORVOSCapabilityGrant& stored) { return stored.id() == key; }) == 0)
        return false;
    writeLocked(grants);
    return true;
}

std::size_t ORVOSCapabilityGrantStore::revokeAll(std::string_view namespaceName)
{
    const std::string wanted = ORVOSCapabilityText::normalized(namespaceName);
    if (wanted.empty()) throw StoreError();
    std::lock_guard guard(lock_);
    std::vector<ORVOSCapabilityGrant> grants = loadLocked();
    const std::size_t removed = std::erase_if(grants, [&](const ORVOSCapabilityGrant& stored) {
        // Matches the namespace ignoring case, whatever the capability and operation.
        return BasicUnicode::lowercased(stored.namespaceName) == wanted;
    });
    // Rewriting even when nothing matched drops invalid records and turns an undecodable file into
    // [].
    writeLocked(grants);
    return removed;
}

std::vector<ORVOSCapabilityGrant> ORVOSCapabilityGrantStore::loadLocked() const
{
    const std::optional<std::string> bytes = ORVOSPrivateFile::read(fileURL_, maximumFileBytes);
    if (!bytes) return {};
    std::vector<ORVOSCapabilityGrant> grants = decode(*bytes);
    // Unlike a malformed record, which empties the whole list in decode, an invalid identity drops
    // only its own grant.
    std::erase_if(grants, [](const ORVOSCapabilityGrant& grant) { return !isValid(grant); });
    return grants;
}

void ORVOSCapabilityGrantStore::writeLocked(const std::vector<ORVOSCapabilityGrant>& grants) const
{
    ORVOSPrivateFile::createFolder(fileURL_.parent_path());
    ORVOSPrivateFile::write(fileURL_, encode(grants));
}
