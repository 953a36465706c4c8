/*
 * Decodes a completion dictionary from JSON, encodes it back, writes it as a file and hashes it.
 * fromJSON checks only the shape and types of the JSON. loadManifest reads the file, decodes it
 * with fromJSON and only then runs validate. validate checks the format version, a non-blank name,
 * at least one entry, identifier names, non-blank signature and insert text, and that no two
 * entries share a qualified name when letter case is ignored.
 */
#include "EditorServices/BasicLibraryManifest.hpp"

#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicIdentifierRule.hpp"
#include "Foundation/BasicJSONInteger.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <cmath>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

namespace {
using nlohmann::json;

// Accepts only what basicJSONInteger turns into a 64-bit integer. Anything else throws a json
// type_error with id 302, so every decoding failure stays a nlohmann::json::exception.
std::int64_t decodeInteger(const json& value, const char* key)
{
    if (const std::optional<std::int64_t> integer = basicJSONInteger(value)) return *integer;
    throw json::type_error::create(
        302, std::string("the value of \"") + key + "\" is not a whole number that fits in 64 bits", &value);
}

// A missing key and a JSON null both give nullopt; any other non-string value makes get throw.
std::optional<std::string> optionalString(const json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    return found->get<std::string>();
}

// Mixes value into seed; because seed is shifted and added back in, the same values combined in
// another order usually give another hash.
void combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

void validate(const BasicLibraryManifest& manifest)
{
    using BasicIdentifierRule::isIdentifier;
    using BasicUnicode::trimmed;

    // The version is checked first, so a file in an unknown format reports unsupportedFormat even
    // when the rest is also invalid.
    if (manifest.formatVersion != 1) throw BasicLibraryManifestError::unsupportedFormat(manifest.formatVersion);
    if (trimmed(manifest.name).empty() || manifest.entries.empty())
        throw BasicLibraryManifestError::invalidManifest("A library needs a name and at least one entry.");

    std::unordered_set<std::string> seen;
    for (const BasicLibraryEntry& entry : manifest.entries) {
        // Trimmed copies are used only for the checks; the manifest keeps its texts as decoded.
        const std::string library(trimmed(entry.library));
        const std::string name(trimmed(entry.name));
        if (!isIdentifier(library) || !isIdentifier(name) || trimmed(entry.signature).empty() ||
            trimmed(entry.insertText).empty())
            throw BasicLibraryManifestError::invalidManifest(
                "Each entry needs valid identifier names, a signature and insertion text.");
        const std::string qualified = library + "." + name;
        // The key is lower-cased, so "TextWindow.WriteLine" and "textwindow.writeline" count as
        // duplicates; the message quotes the trimmed name of the later entry.
        if (!seen.insert(BasicUnicode::lowercased(qualified)).second)
            throw BasicLibraryManifestError::invalidManifest(
                "The dictionary contains a duplicate symbol: " + qualified + ".");
    }
}
} // namespace

BasicLibraryManifest BasicLibraryManifest::fromJSON(const json& object)
{
    if (!object.is_object()) throw json::type_error::create(302, "a dictionary must be a JSON object", &object);
    BasicLibraryManifest manifest;
    // Keys are read with at(), so a missing required key throws json::out_of_range and stops
    // decoding before later keys are read.
    manifest.formatVersion = decodeInteger(object.at("formatVersion"), "formatVersion");
    manifest.name = object.at("name").get<std::string>();
    manifest.version = object.at("version").get<std::string>();
    manifest.author = optionalString(object, "author");
    manifest.summary = optionalString(object, "summary");
    const json& entries = object.at("entries");
    if (!entries.is_array()) throw json::type_error::create(302, "\"entries\" must be a JSON array", &entries);
    manifest.entries.reserve(entries.size());
    // The first entry that fails to decode aborts the whole decode; no partial manifest is
    // returned.
    for (const json& entry : entries) manifest.entries.push_back(BasicLibraryEntry::fromJSON(entry));
    return manifest;
}

json BasicLibraryManifest::toJSON() const
{
    json entryList = json::array();
    for (const BasicLibraryEntry& entry : entries) entryList.push_back(entry.toJSON());
    json object{
        {"entries", std::move(entryList)},
        {"formatVersion", formatVersion},
        {"name", name},
        {"version", version},
    };
    // An absent optional writes no key at all, so decoding the result gives nullopt again rather
    // than a stored null.
    if (author) object["author"] = *author;
    if (summary) object["summary"] = *summary;
    return object;
}

std::string BasicLibraryManifest::encodedFileText() const
{
    // nlohmann::json keeps object keys in a std::map, so every object is written in ascending
    // key order.
    return toJSON().dump(2) + "\n";
}

void BasicLibraryManifest::write(const std::filesystem::path& path) const
{
    BasicFileOperations::writeAtomically(path, encodedFileText());
}

std::size_t std::hash<BasicLibraryManifest>::operator()(const BasicLibraryManifest& manifest) const noexcept
{
    std::hash<std::string> text;
    std::size_t seed = std::hash<std::int64_t>()(manifest.formatVersion);
    combine(seed, text(manifest.name));
    combine(seed, text(manifest.version));
    // The has_value flags are mixed in so that an absent author and a present but empty author
    // hash differently; entries are mixed in file order.
    combine(seed, manifest.author.has_value());
    if (manifest.author) combine(seed, text(*manifest.author));
    combine(seed, manifest.summary.has_value());
    if (manifest.summary) combine(seed, text(*manifest.summary));
    for (const BasicLibraryEntry& entry : manifest.entries) combine(seed, std::hash<BasicLibraryEntry>()(entry));
    return seed;
}

namespace BasicIntelliSense {

BasicLibraryManifest loadManifest(const std::filesystem::path& path)
{
    const std::string text = BasicFileOperations::readBytes(path);
    // Failures surface in this order: reading (BasicPlatformError), parsing or decoding (json
    // exception), then validation (BasicLibraryManifestError).
    BasicLibraryManifest manifest = BasicLibraryManifest::fromJSON(json::parse(text));
    validate(manifest);
    return manifest;
}

} // namespace BasicIntelliSense
