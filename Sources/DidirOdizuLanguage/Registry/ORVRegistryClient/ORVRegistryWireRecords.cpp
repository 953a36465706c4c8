/*
 * Decodes the registry's JSON answers into the wire records. Each public decode parses the text
 * and hands the document to a reader lambda built from small helpers that check shape and type and
 * throw a private DecodingFailure. decoded() turns that failure, a parse error or a JSON library
 * exception into ORVRegistryError::invalidPayload, so callers see one error kind. Package records
 * accept camelCase and snake_case spellings through key alternatives, while share and publish
 * records read camelCase keys only. A missing required key, wrong type, out-of-range integer or
 * unusable URL fails the whole record.
 */
#include "Registry/ORVRegistryClient/ORVRegistryWireRecords.hpp"

#include "Foundation/BasicCurl.hpp"
#include "Packages/BasicJSONCodingError.hpp"
#include "Registry/ORVRegistryClient/ORVRegistryError.hpp"

#include <initializer_list>

using nlohmann::json;

namespace {

// The type is private to this file, so only decoded() catches it; its message becomes the
// invalidPayload text.
struct DecodingFailure {
    std::string description;
};

// Being [[noreturn]] lets helpers such as integerValue end in a call to fail without a return
// statement.
[[noreturn]] void fail(std::string description) { throw DecodingFailure{std::move(description)}; }

const json& objectOf(const json& value, const char* what)
{
    if (!value.is_object()) fail(std::string("Expected an object for ") + what + ".");
    return value;
}

std::string joined(std::initializer_list<const char*> keys)
{
    std::string text;
    for (const char* key : keys) {
        if (!text.empty()) text += ", ";
        text += key;
    }
    return text;
}

std::string stringValue(const json& value, const char* key)
{
    if (!value.is_string()) fail(std::string("The value of \"") + key + "\" is not a string.");
    return value.get<std::string>();
}

// Accepts JSON integers that fit in int64. Negative values are read through the signed path, while
// an unsigned value above INT64_MAX, such as 9223372036854775808, fails, and so does a floating
// value like 1.5.
std::int64_t integerValue(const json& value, const char* key)
{
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    fail(std::string("The value of \"") + key + "\" is not a 64-bit integer.");
}

bool booleanValue(const json& value, const char* key)
{
    if (!value.is_boolean()) fail(std::string("The value of \"") + key + "\" is not a Boolean.");
    return value.get<bool>();
}

bool acceptableURL(const std::string& text)
{
    // Empty text and any space, control byte or DEL are rejected before parsing, so "a b" never
    // reaches curl.
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F) return false;
    const BasicCurlFunctions& curl = BasicCurl::functions();
    CURLU* url = curl.url();
    if (url == nullptr) return false;
    // CURLU_NON_SUPPORT_SCHEME lets curl accept absolute URLs of any scheme. If the URL handle
    // cannot be created, even a relative reference is rejected.
    const bool absolute = curl.url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    curl.url_cleanup(url);
    // A reference without a scheme ("/api/v1/...") is a relative URL and reads as well.
    return absolute || text.find(':') == std::string::npos || text.front() == '/';
}

// A single-key field: missing or (for the optional form) null is absent.
const json* member(const json& object, const char* key)
{
    // Returns a pointer into the parsed document, valid only while that document lives.
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const json& required(const json& object, const char* key)
{
    // A key that is present with a null value is not missing here, so a required field holding
    // null fails later with a type message instead.
    const json* value = member(object, key);
    if (value == nullptr) fail(std::string("The key \"") + key + "\" is missing.");
    return *value;
}

const json* optional(const json& object, const char* key)
{
    const json* value = member(object, key);
    // For optional fields, null and absent are treated the same.
    return value == nullptr || value->is_null() ? nullptr : value;
}

std::string requiredString(const json& object, const char* key) { return stringValue(required(object, key), key); }
std::int64_t requiredInteger(const json& object, const char* key) { return integerValue(required(object, key), key); }

std::optional<std::string> optionalString(const json& object, const char* key)
{
    const json* value = optional(object, key);
    if (value == nullptr) return std::nullopt;
    return stringValue(*value, key);
}

std::string requiredURL(const json& object, const char* key)
{
    std::string text = requiredString(object, key);
    // A required URL must be a non-empty string that passes acceptableURL; a relative
    // "/api/v1/shares/ABC234" passes.
    if (!acceptableURL(text)) fail(std::string("The value of \"") + key + "\" is not a valid URL.");
    return text;
}

// Key alternatives: the first key with a non-null value decides; its wrong type fails the record.
const json* firstPresent(const json& object, std::initializer_list<const char*> keys, const char*& usedKey)
{
    // Keys are tried in order, and a null value falls through to the next. {"displayName": null,
    // "display_name": "Foo"} gives "Foo", but {"displayName": 5, "display_name": "Foo"} fails
    // because the first non-null value decides.
    for (const char* key : keys) {
        if (const json* value = optional(object, key)) {
            usedKey = key;
            return value;
        }
    }
    return nullptr;
}

std::string decodeFirstString(const json& object, std::initializer_list<const char*> keys)
{
    const char* key = nullptr;
    const json* value = firstPresent(object, keys, key);
    // The message lists every alternative tried, for example "displayName, display_name".
    if (value == nullptr) fail("Missing required Registry field. Tried: " + joined(keys));
    return stringValue(*value, key);
}

std::optional<std::string> decodeFirstStringIfPresent(const json& object, std::initializer_list<const char*> keys)
{
    const char* key = nullptr;
    const json* value = firstPresent(object, keys, key);
    if (value == nullptr) return std::nullopt;
    return stringValue(*value, key);
}

std::int64_t decodeFirstInteger(const json& object, std::initializer_list<const char*> keys)
{
    const char* key = nullptr;
    const json* value = firstPresent(object, keys, key);
    if (value == nullptr) fail("Missing required Registry field. Tried: " + joined(keys));
    return integerValue(*value, key);
}

std::optional<std::int64_t> decodeFirstIntegerIfPresent(const json& object, std::initializer_list<const char*> keys)
{
    const char* key = nullptr;
    const json* value = firstPresent(object, keys, key);
    if (value == nullptr) return std::nullopt;
    return integerValue(*value, key);
}

ORVRegistryPackageSummary summaryFrom(const json& value)
{
    // Only slug, display name, namespace and latest version are required in a summary; the other
    // fields may be missing or null.
    const json& object = objectOf(value, "a package");
    ORVRegistryPackageSummary summary;
    summary.slug = decodeFirstString(object, {"slug"});
    summary.displayName = decodeFirstString(object, {"displayName", "display_name"});
    summary.namespaceName = decodeFirstString(object, {"namespace"});
    summary.author = decodeFirstStringIfPresent(object, {"author"});
    summary.summary = decodeFirstStringIfPresent(object, {"summary"});
    summary.latestVersion = decodeFirstString(object, {"latestVersion", "latest_version"});
    summary.sha256 = decodeFirstStringIfPresent(object, {"sha256"});
    summary.sizeBytes = decodeFirstIntegerIfPresent(object, {"sizeBytes", "size_bytes"});
    summary.updatedAt = decodeFirstStringIfPresent(object, {"updatedAt"});
    return summary;
}

ORVRegistryPackageVersion versionFrom(const json& value)
{
    const json& object = objectOf(value, "a package version");
    ORVRegistryPackageVersion version;
    // A version record requires its digest and size, unlike the summary, where both are optional.
    version.version = decodeFirstString(object, {"version"});
    version.sha256 = decodeFirstString(object, {"sha256"});
    version.sizeBytes = decodeFirstInteger(object, {"sizeBytes", "size_bytes"});
    version.publishedAt = decodeFirstStringIfPresent(object, {"publishedAt"});
    return version;
}

const json& arrayOf(const json& value, const char* key)
{
    if (!value.is_array()) fail(std::string("The value of \"") + key + "\" is not an array.");
    return value;
}

// Record is given explicitly because it cannot be deduced from the lambda. The parsed document
// lives in this frame for the whole of read, which keeps the helpers' pointers valid.
template <typename Record, typename Read> Record decoded(std::string_view text, Read read)
{
    try {
        const json document = BasicJSONCoding::parse(text);
        return read(document);
    } catch (const DecodingFailure& failure) {
        throw ORVRegistryError::invalidPayload(failure.description);
    } catch (const BasicJSONCodingError& error) {
        throw ORVRegistryError::invalidPayload(error.what());
    } catch (const json::exception& error) {
        throw ORVRegistryError::invalidPayload(error.what());
    }
}

} // namespace

ORVRegistryPackagePage ORVRegistryPackagePage::decode(std::string_view text)
{
    return decoded<ORVRegistryPackagePage>(text, [](const json& document) {
        const json& object = objectOf(document, "the package page");
        ORVRegistryPackagePage page;
        // items must be present and must be an array, and one malformed item fails the whole page.
        for (const json& item : arrayOf(required(object, "items"), "items")) page.items.push_back(summaryFrom(item));
        // pagination may be missing or null. When present, limit and offset are required and
        // nextOffset is optional, so a last page can leave it out or set it to null.
        if (const json* pagination = optional(object, "pagination")) {
            const json& fields = objectOf(*pagination, "pagination");
            ORVRegistryPagination value;
            value.limit = requiredInteger(fields, "limit");
            value.offset = requiredInteger(fields, "offset");
            if (const json* next = optional(fields, "nextOffset")) value.nextOffset = integerValue(*next, "nextOffset");
            page.pagination = value;
        }
        return page;
    });
}

ORVRegistryPackageDetailsResponse ORVRegistryPackageDetailsResponse::decode(std::string_view text)
{
    return decoded<ORVRegistryPackageDetailsResponse>(text, [](const json& document) {
        const json& object = objectOf(document, "the package details");
        ORVRegistryPackageDetailsResponse details;
        details.package = summaryFrom(required(object, "package"));
        for (const json& item : arrayOf(required(object, "versions"), "versions"))
            details.versions.push_back(versionFrom(item));
        return details;
    });
}

ORVRegistryShareUpload ORVRegistryShareUpload::decode(std::string_view text)
{
    return decoded<ORVRegistryShareUpload>(text, [](const json& document) {
        const json& object = objectOf(document, "the share");
        ORVRegistryShareUpload upload;
        upload.code = requiredString(object, "code");
        upload.title = requiredString(object, "title");
        upload.url = requiredURL(object, "url");
        // downloadUrl is optional, but when given it must pass the same URL check as url.
        if (auto download = optionalString(object, "downloadUrl")) {
            if (!acceptableURL(*download)) fail("The value of \"downloadUrl\" is not a valid URL.");
            upload.downloadUrl = std::move(download);
        }
        upload.sha256 = requiredString(object, "sha256");
        upload.sizeBytes = requiredInteger(object, "sizeBytes");
        upload.deleteToken = requiredString(object, "deleteToken");
        return upload;
    });
}

ORVRegistryPublishResult ORVRegistryPublishResult::decode(std::string_view text)
{
    return decoded<ORVRegistryPublishResult>(text, [](const json& document) {
        const json& object = objectOf(document, "the publish result");
        ORVRegistryPublishResult result;
        // ok must be a JSON Boolean and is stored as read.
        result.ok = booleanValue(required(object, "ok"), "ok");
        result.package = requiredString(object, "package");
        result.namespaceName = requiredString(object, "namespace");
        result.version = requiredString(object, "version");
        result.sha256 = requiredString(object, "sha256");
        result.sizeBytes = requiredInteger(object, "sizeBytes");
        result.downloadUrl = requiredURL(object, "downloadUrl");
        result.publishedAt = requiredString(object, "publishedAt");
        return result;
    });
}
