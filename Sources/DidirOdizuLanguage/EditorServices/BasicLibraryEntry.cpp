/*
 * Builds, serializes and hashes completion dictionary entries. The constructor and fromJSON both
 * derive insertText from defaultInsertText when none is given. fromJSON requires library, name and
 * signature; it defaults summary to empty, kind to "method" and executionStatus to
 * documentation-only, and treats null like a missing key. toJSON writes every field, the derived
 * insert text included, so a round trip keeps it. uniquenessKey is the lower-cased "library.name"
 * used for de-duplication.
 */
#include "EditorServices/BasicLibraryEntry.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <utility>

#include <nlohmann/json.hpp>

namespace {
using nlohmann::json;

// A key that is missing or null counts as absent.
const json* optionalValue(const json& object, const char* key)
{
    auto found = object.find(key);
    // So "summary": null yields the fallback instead of a type error from get.
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

std::string optionalString(const json& object, const char* key, std::string fallback)
{
    const json* value = optionalValue(object, key);
    // A present value that is not a string makes get throw nlohmann's type_error.
    return value ? value->get<std::string>() : std::move(fallback);
}

void combine(std::size_t& seed, std::size_t value)
{
    // Folds one hash into the seed; the order of combine calls changes the result.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
} // namespace

BasicLibraryEntry::BasicLibraryEntry(std::string library_, std::string name_, std::string signature_,
                                     std::string summary_, std::string kind_, std::optional<std::string> insertText_,
                                     BasicLibraryExecutionStatus executionStatus_)
    : library(std::move(library_)), name(std::move(name_)), signature(std::move(signature_)),
      summary(std::move(summary_)), kind(std::move(kind_)), executionStatus(executionStatus_)
{
    insertText = insertText_ ? std::move(*insertText_) : defaultInsertText(name, kind);
}

std::string BasicLibraryEntry::defaultInsertText(std::string_view name, std::string_view kind)
{
    std::string text(name);
    // Properties are inserted bare; every other kind gets an opening parenthesis, so "Abs" of kind
    // "method" inserts "Abs(".
    if (kind != "property") text += '(';
    return text;
}

std::string BasicLibraryEntry::qualifiedName() const
{
    std::string text;
    text.reserve(library.size() + 1 + name.size());
    text.append(library).append(1, '.').append(name);
    return text;
}

std::string BasicLibraryEntry::uniquenessKey() const { return BasicUnicode::lowercased(qualifiedName()); }

BasicLibraryEntry BasicLibraryEntry::fromJSON(const json& object)
{
    // type_error and other_error derive from json::exception, so one catch of that type handles
    // these along with failures from at() and get().
    if (!object.is_object()) throw json::type_error::create(302, "a dictionary entry must be a JSON object", &object);
    BasicLibraryEntry entry;
    entry.library = object.at("library").get<std::string>();
    entry.name = object.at("name").get<std::string>();
    entry.signature = object.at("signature").get<std::string>();
    entry.summary = optionalString(object, "summary", "");
    entry.kind = optionalString(object, "kind", "method");
    const json* insertText = optionalValue(object, "insertText");
    entry.insertText = insertText ? insertText->get<std::string>() : defaultInsertText(entry.name, entry.kind);
    if (const json* status = optionalValue(object, "executionStatus")) {
        // Unknown status text is an error rather than falling back to the default.
        const auto decoded = basicLibraryExecutionStatus(status->get<std::string>());
        if (!decoded)
            throw json::other_error::create(
                501, "\"executionStatus\" is not one of the known values: " + status->get<std::string>(), status);
        entry.executionStatus = *decoded;
    } else {
        entry.executionStatus = BasicLibraryExecutionStatus::documentationOnly;
    }
    return entry;
}

json BasicLibraryEntry::toJSON() const
{
    return json{
        {"executionStatus", std::string(rawValue(executionStatus))},
        {"insertText", insertText},
        {"kind", kind},
        {"library", library},
        {"name", name},
        {"signature", signature},
        {"summary", summary},
    };
}

// All seven fields are hashed, so entries that share a uniquenessKey but differ in summary or any
// other field usually hash differently.
std::size_t std::hash<BasicLibraryEntry>::operator()(const BasicLibraryEntry& entry) const noexcept
{
    std::hash<std::string> text;
    std::size_t seed = 0;
    combine(seed, text(entry.library));
    combine(seed, text(entry.name));
    combine(seed, text(entry.signature));
    combine(seed, text(entry.summary));
    combine(seed, text(entry.kind));
    combine(seed, text(entry.insertText));
    combine(seed, static_cast<std::size_t>(entry.executionStatus));
    return seed;
}
