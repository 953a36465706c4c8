/*
 * Checks, converts and loads the manifest of a native package. load resolves the manifest path,
 * reads it with a size bound and decodes it with fromJSON, which only fills defaults and checks
 * types. It then runs validate, which enforces the field formats through the shared patterns. The
 * local helpers supply ASCII-only lowercasing, the blank test for names, and the read that turns
 * platform errors into filesystem errors.
 */
#include "Packages/BasicSwiftLibraryManifest.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicPlatformError.hpp"

#include "Packages/BasicJSONCodingError.hpp"
#include "Packages/BasicSwiftLibraryError.hpp"
#include "Packages/BasicSwiftLibraryPatterns.hpp"

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>

namespace {

// Only ASCII letters change; other bytes, including UTF-8 sequences, pass through as they are.
std::string lowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isBlankOrLineBreak(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Empty after trimming white space and line breaks (ASCII ones, plus U+0085, U+00A0, U+2028,
// U+2029, U+3000 and the U+2000 spaces, which trimming also removes).
bool isBlank(std::string_view text)
{
    // Each step consumes one recognised blank of one, two or three bytes, and the first other byte
    // returns false. An empty text counts as blank, so both '' and ' \t' fail as names.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isBlankOrLineBreak(c)) {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("\xC2\x85") || rest.starts_with("\xC2\xA0")) {
            i += 2;
            continue;
        }
        // These three-byte sequences share their first two bytes and differ only in the third,
        // which is tested by range and by value.
        if (rest.size() >= 3 && rest[0] == '\xE2' && rest[1] == '\x80') {
            const auto third = static_cast<unsigned char>(rest[2]);
            if ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF) {
                i += 3;
                continue;
            }
        }
        if (rest.starts_with("\xE2\x81\x9F") || rest.starts_with("\xE3\x80\x80") || rest.starts_with("\xE1\x9A\x80")) {
            i += 3;
            continue;
        }
        return false;
    }
    return true;
}

// A platform error is rethrown as a filesystem_error that carries the path; one without a code is
// reported as EFBIG.
std::string readWholeFile(const std::filesystem::path& path)
{
    try {
        return BasicBoundedFileReader::readAll(path, BasicBoundedFileReader::maximumManifestBytes);
    } catch (const BasicPlatformError& failure) {
        throw std::filesystem::filesystem_error(
            "Could not read the file", path,
            std::error_code(failure.code() ? failure.code() : EFBIG, std::generic_category()));
    }
}

} // namespace

// Checks run in a fixed order, and the first failure throws: format version, name, namespace and
// product, provider type, the three versions, dependencies, then capabilities. A namespace
// 'my-lib', for example, yields "The namespace 'my-lib' is not a valid Swift identifier."
void BasicSwiftLibraryManifest::validate() const
{
    using namespace BasicSwiftLibraryPatterns;
    // Only format version 1 is accepted; a manifest with 2 fails with
    // unsupportedManifestVersion(2).
    if (formatVersion != 1) throw BasicSwiftLibraryError::unsupportedManifestVersion(formatVersion);
    if (isBlank(name)) throw BasicSwiftLibraryError::invalidManifest("The library name cannot be empty.");
    for (const auto& [field, value] :
         {std::pair<const char*, const std::string*>{"namespace", &namespaceName}, {"product", &product}})
        if (!isIdentifier(*value))
            throw BasicSwiftLibraryError::invalidManifest(std::string("The ") + field + " '" + *value +
                                                          "' is not a valid Swift identifier.");
    if (!isQualifiedTypeName(providerType))
        throw BasicSwiftLibraryError::invalidManifest("The provider type must be a qualified Swift type name.");
    for (const auto& [field, value] : {std::pair<const char*, const std::string*>{"version", &version},
                                       {"minimumOrvantaVersion", &minimumOrvantaVersion},
                                       {"minimumSDKVersion", &minimumSDKVersion}})
        if (!isSemanticVersion(*value))
            throw BasicSwiftLibraryError::invalidManifest(std::string("The ") + field + " '" + *value +
                                                          "' must be a semantic version (major.minor.patch).");
    // Each dependency validates itself first. Duplicates are judged by id(), and the message names
    // the later one.
    std::set<std::string> seen;
    for (const auto& dependency : dependencies) {
        dependency.validate();
        if (!seen.insert(dependency.id()).second)
            throw BasicSwiftLibraryError::invalidManifest("Dependency '" + dependency.name +
                                                          "' is declared more than once.");
    }
    for (const auto& capability : capabilities)
        if (!isCapabilityIdentifier(capability))
            throw BasicSwiftLibraryError::invalidManifest("Invalid capability identifier '" + capability + "'.");
}

// Every key is always written, an empty summary included, except author, which appears only when
// set.
nlohmann::json BasicSwiftLibraryManifest::toJSON() const
{
    nlohmann::json dependencyList = nlohmann::json::array();
    for (const auto& dependency : dependencies) dependencyList.push_back(dependency.toJSON());
    nlohmann::json object = {
        {"formatVersion", formatVersion},
        {"name", name},
        {"version", version},
        {"namespace", namespaceName},
        {"product", product},
        {"providerType", providerType},
        {"minimumOrvantaVersion", minimumOrvantaVersion},
        {"minimumSDKVersion", minimumSDKVersion},
        {"summary", summary},
        {"capabilities", capabilities},
        {"dependencies", std::move(dependencyList)},
    };
    if (author) object["author"] = *author;
    return object;
}

// A missing formatVersion reads as 1, and the two minimum versions and summary take their
// defaults. A null or missing capabilities or dependencies key leaves that list empty, while a
// dependencies value that is not an array throws.
BasicSwiftLibraryManifest BasicSwiftLibraryManifest::fromJSON(const nlohmann::json& object)
{
    using namespace BasicJSONCoding;
    requireObject(object, "a manifest");
    BasicSwiftLibraryManifest manifest;
    manifest.formatVersion = optionalInteger(object, "formatVersion").value_or(1);
    manifest.name = requiredString(object, "name");
    manifest.version = requiredString(object, "version");
    manifest.namespaceName = requiredString(object, "namespace");
    manifest.product = requiredString(object, "product");
    manifest.providerType = requiredString(object, "providerType");
    manifest.minimumOrvantaVersion = optionalString(object, "minimumOrvantaVersion").value_or("0.1.5");
    manifest.minimumSDKVersion = optionalString(object, "minimumSDKVersion").value_or("0.0.0");
    manifest.author = optionalString(object, "author");
    manifest.summary = optionalString(object, "summary").value_or("");
    if (const auto found = object.find("capabilities"); found != object.end() && !found->is_null())
        manifest.capabilities = stringList(*found, "capabilities");
    if (const auto found = object.find("dependencies"); found != object.end() && !found->is_null()) {
        if (!found->is_array()) throw BasicJSONCodingError("The key \"dependencies\" must hold an array.");
        for (const auto& item : *found) manifest.dependencies.push_back(BasicSwiftLibraryDependency::fromJSON(item));
    }
    return manifest;
}

std::string BasicSwiftLibraryManifest::encode() const { return BasicJSONCoding::dump(toJSON(), true); }

BasicSwiftLibraryManifest BasicSwiftLibraryManifest::decode(std::string_view json)
{
    return fromJSON(BasicJSONCoding::parse(json));
}

// The filename test ignores ASCII case, so 'Manifest.JSON' is read directly, while 'Net.swlib/'
// becomes 'Net.swlib/manifest.json'. The decoded manifest is validated before it is returned.
BasicSwiftLibraryManifest BasicSwiftLibraryManifest::load(const std::filesystem::path& packageOrManifest)
{
    const std::filesystem::path standardised = packageOrManifest.lexically_normal();
    std::filesystem::path file = standardised;
    std::string last = standardised.filename().string();
    if (last.empty()) // a folder path written with a trailing slash
        last = standardised.parent_path().filename().string();
    if (lowered(last) != "manifest.json") file = standardised / "manifest.json";
    BasicSwiftLibraryManifest manifest = decode(readWholeFile(file));
    manifest.validate();
    return manifest;
}
