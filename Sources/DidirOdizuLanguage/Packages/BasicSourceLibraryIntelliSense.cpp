// Completion entries of installed source libraries: intelliSenseEntries and
// topLevelIntelliSenseEntries.
#include "Packages/BasicSourceLibraryLoader.hpp"

#include "EditorServices/BasicCompletionQuery.hpp"
#include "EditorServices/BasicLibraryManifest.hpp"
#include "EditorServices/BasicStringCommentRegions.hpp"
#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicIdentifierRule.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicPackageRegex.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>
#include <unicode/unistr.h>

namespace fs = std::filesystem;

namespace {

// The largest package dictionary read for summaries.
constexpr std::uintmax_t maximumDictionaryBytes = 8 * 1024 * 1024;

// The text as UTF-16 with every code unit of a string or comment turned into a blank, line
// breaks kept, so positions and lines stay as they were.
std::u16string blankedStringsAndComments(std::string_view source)
{
    // ICU converts the UTF-8 source to UTF-16, so region offsets, which count UTF-16 units, index
    // the buffer directly.
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(source.data(), static_cast<int32_t>(source.size())));
    std::u16string units(text.getBuffer(), static_cast<std::size_t>(text.length()));
    for (const BasicSourceLexing::Region& region : BasicSourceLexing::regions(units)) {
        // Region bounds are clamped to the buffer, so a region that starts below zero or ends past
        // the text cannot index out of range.
        const auto end = std::min<BasicUTF16Offset>(region.range.end(), static_cast<BasicUTF16Offset>(units.size()));
        for (BasicUTF16Offset i = std::max<BasicUTF16Offset>(region.range.location, 0); i < end; ++i)
            if (units[i] != u'\n' && units[i] != u'\r') units[i] = u' ';
    }
    return units;
}

// The parameter names of a list, or nothing when one of them is not an identifier.
std::optional<std::vector<std::string>> parameterNames(const std::string& list)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        // Empty pieces are skipped, so "" and "a, , b" are accepted. For example, "a, b" gives
        // {"a", "b"}, while any piece that fails isIdentifier makes the whole list nothing.
        const std::size_t comma = list.find(',', start);
        const std::string piece(BasicUnicode::trimmed(
            std::string_view(list).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (!piece.empty()) {
            if (!BasicIdentifierRule::isIdentifier(piece)) return std::nullopt;
            names.push_back(piece);
        }
        if (comma == std::string::npos) return names;
        start = comma + 1;
    }
}

// Lower-cased "library.name" -> summary, from the package's dictionary when it decodes.
std::map<std::string, std::string> dictionarySummaries(const fs::path& package)
{
    std::map<std::string, std::string> summaries;
    try {
        // A result longer than the limit counts as too large and gives no summaries.
        const std::string bytes =
            BasicBoundedFileReader::read(package / "Dictionary.sblibrary.json", maximumDictionaryBytes);
        if (bytes.size() > maximumDictionaryBytes) return summaries;
        const BasicLibraryManifest dictionary = BasicLibraryManifest::fromJSON(nlohmann::json::parse(bytes));
        // A later entry with the same uniqueness key overwrites an earlier one.
        for (const BasicLibraryEntry& entry : dictionary.entries) summaries[entry.uniquenessKey()] = entry.summary;
    } catch (const std::exception&) {
        // Any read, parse or decode failure drops the partial results, so a broken dictionary
        // gives no summaries rather than some of them.
        summaries.clear();
    }
    return summaries;
}

} // namespace

// Matching runs on the text with strings and comments blanked out, so a Sub that appears inside a
// string or comment is not listed. Each entry gets a fixed default summary, which
// intelliSenseEntries may replace from the package dictionary.
std::vector<BasicLibraryEntry> BasicSourceLibraryLoader::topLevelIntelliSenseEntries(std::string_view source,
                                                                                     std::string_view namespaceName)
{
    // Case-insensitive and per line: optional blanks, "Sub", an identifier captured as group 0,
    // then an optional parameter list on the same line captured as group 1.
    static const BasicPackageRegex subLine(R"re((?im)^[ \t]*Sub[ \t]+()re" + std::string(BasicIdentifierRule::pattern) +
                                           R"re()[ \t]*(?:\(([^)\r\n]*)\))?)re");
    // For example, namespace "Geo" gives the prefix "geo_", so "Geo_Area" is listed under the name
    // "Area" with its original case kept.
    const std::string prefix = BasicUnicode::lowercased(namespaceName) + "_";
    std::set<std::string> taken;
    std::vector<BasicLibraryEntry> entries;
    for (const BasicPackageRegex::Match& match :
         subLine.matches(std::u16string_view(blankedStringsAndComments(source)))) {
        const std::string& routine = *match.groups[0];
        const std::string lowered = BasicUnicode::lowercased(routine);
        // A routine named only the prefix, such as "Geo_", has no name after it and is skipped.
        if (lowered.size() <= prefix.size() || lowered.compare(0, prefix.size(), prefix) != 0) continue;
        // Only the first Sub of each case-insensitive name is kept.
        if (!taken.insert(lowered).second) continue;
        // A Sub with no parentheses gets an empty list, and so a signature with no parameters.
        const auto parameters = parameterNames(match.groups[1].value_or(""));
        if (!parameters) continue;

        std::string signature = routine + "(";
        for (std::size_t i = 0; i < parameters->size(); ++i) signature += (i ? ", " : "") + (*parameters)[i];
        signature += ")";
        entries.emplace_back(std::string(namespaceName), routine.substr(prefix.size()), signature,
                             "Portable BASIC source routine.", "method", routine + "(",
                             BasicLibraryExecutionStatus::source);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const BasicLibraryEntry& a, const BasicLibraryEntry& b) {
        return BasicUnicode::caseInsensitiveCompare(a.name, b.name) < 0;
    });
    return entries;
}

// If the folder cannot be listed, the result is empty and has no failures. A package that fails
// source() adds a "<folder>: <description>" failure and is skipped. A disabled package is skipped
// without a failure. Entries from all packages are deduplicated together at the end.
BasicSourceLibraryEntries BasicSourceLibraryLoader::intelliSenseEntries(const fs::path& libraryDirectory)
{
    BasicSourceLibraryEntries result;
    std::vector<fs::path> packages;
    try {
        packages = packageListing(libraryDirectory, true);
    } catch (const std::exception&) {
        return result;
    }
    std::vector<BasicLibraryEntry> entries;
    for (const fs::path& package : packages) {
        BasicSourceLibraryPackageSource loaded;
        try {
            loaded = source(package);
        } catch (const std::exception& error) {
            result.failures.push_back(package.filename().string() + ": " + error.what());
            continue;
        }
        if (!loaded.manifest.enabled) continue;
        const std::map<std::string, std::string> summaries = dictionarySummaries(package);
        for (BasicLibraryEntry& entry : topLevelIntelliSenseEntries(loaded.source, loaded.manifest.namespaceName)) {
            const auto summary = summaries.find(entry.uniquenessKey());
            // An empty summary in the dictionary leaves the default summary in place.
            if (summary != summaries.end() && !summary->second.empty()) entry.summary = summary->second;
            entries.push_back(std::move(entry));
        }
    }
    result.entries = BasicIntelliSense::deduplicatedEntries(entries);
    return result;
}
