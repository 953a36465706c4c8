/*
 * Checks a manifest against the save rules, giving the first failure's message, and turns a chosen
 * path into one ending in ".sblibrary.json".
 */
#include "LibraryDictionaryWorkspace/LibraryDictionarySaving.hpp"

#include "Foundation/BasicIdentifierRule.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <set>

namespace fs = std::filesystem;

std::optional<QString> LibraryDictionarySaving::refusal(const BasicLibraryManifest& manifest)
{
    if (BasicUnicode::trimmed(manifest.name).empty()) return QStringLiteral("A library name is required.");
    if (manifest.entries.empty()) return QStringLiteral("Add at least one member before saving a library dictionary.");
    // Holds the uniqueness keys seen so far. When insert reports a repeat, the later entry is the
    // one named in the message, by its qualified name.
    std::set<std::string> seen;
    for (const BasicLibraryEntry& entry : manifest.entries) {
        if (!BasicIdentifierRule::isIdentifier(entry.library) || !BasicIdentifierRule::isIdentifier(entry.name) ||
            BasicUnicode::trimmed(entry.signature).empty() || BasicUnicode::trimmed(entry.insertText).empty())
            return QStringLiteral(
                "Each member needs valid namespace/name identifiers, a signature and insertion text.");
        if (!seen.insert(entry.uniquenessKey()).second)
            return QStringLiteral("Duplicate member: ") + QString::fromStdString(entry.qualifiedName()) +
                QStringLiteral(".");
    }
    return std::nullopt;
}

fs::path LibraryDictionarySaving::target(const fs::path& chosen)
{
    static const std::string suffix = ".sblibrary.json";
    const std::string name = chosen.filename().string();
    // A name already ending in the full suffix is returned unchanged; the size check comes first
    // so a short name does not underflow the offset.
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return chosen;
    fs::path result = chosen;
    // The extension is compared lowercased, so the ".JSON" of "Tools.JSON" is replaced, giving
    // "Tools.sblibrary.json". Any other extension is kept, and the suffix is appended after it.
    if (BasicUnicode::lowercased(chosen.extension().string()) == ".json") return result.replace_extension(suffix);
    return result += suffix;
}
