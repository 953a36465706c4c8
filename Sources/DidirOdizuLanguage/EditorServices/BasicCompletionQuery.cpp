/*
 * Builds completion candidates from library entries. The free functions merge the standard
 * catalogue with user manifests, drop entries whose lower-cased qualified names repeat, and filter
 * by the typed prefix on every call. BasicCompletionIndex instead prepares lower-cased match keys
 * and sorted candidate lists once, so each query only filters. Both paths order texts with
 * candidateBefore and remove repeats only between neighbours, which relies on that order putting
 * identical texts together. Entries with source status are offered bare. The rest are offered as
 * "Library." plus their insert text, or bare when a library is named.
 */
#include "EditorServices/BasicCompletionQuery.hpp"

#include "EditorServices/BasicLibraryManifest.hpp"
#include "EditorServices/BasicStandardCompletionCatalogue.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {
namespace fs = std::filesystem;
using BasicUnicode::caseInsensitiveCompare;
using BasicUnicode::lowercased;

constexpr auto source = BasicLibraryExecutionStatus::source;

// Ignoring case first; identical texts end up next to each other, so repeats are neighbours.
bool candidateBefore(const std::string& a, const std::string& b)
{
    // "abc" and "ABC" compare equal ignoring case, so byte order breaks the tie and "ABC" comes
    // first. Only identical strings compare equal overall.
    const int order = caseInsensitiveCompare(a, b);
    return order != 0 ? order < 0 : a < b;
}

void sortAndRemoveRepeats(std::vector<std::string>& texts)
{
    std::sort(texts.begin(), texts.end(), candidateBefore);
    // unique then drops only exact duplicates; "Foo" and "foo" both stay.
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
}

bool libraryMatches(std::string_view entryLibrary, std::string_view library)
{
    return caseInsensitiveCompare(entryLibrary, library) == 0;
}

std::string qualifiedKey(const BasicLibraryEntry& entry) { return lowercased(entry.library + "." + entry.name); }
} // namespace

namespace BasicIntelliSense {

std::vector<BasicLibraryEntry> deduplicatedEntries(const std::vector<BasicLibraryEntry>& entries)
{
    std::vector<BasicLibraryEntry> kept;
    kept.reserve(entries.size());
    std::unordered_map<std::string, std::size_t> positionOfKey;
    positionOfKey.reserve(entries.size());
    for (const BasicLibraryEntry& entry : entries) {
        // try_emplace keeps the slot of the key's first occurrence. A later duplicate overwrites
        // that slot, so the last entry's content wins in the first one's place before sorting.
        auto [found, inserted] = positionOfKey.try_emplace(entry.uniquenessKey(), kept.size());
        if (inserted)
            kept.push_back(entry);
        else
            kept[found->second] = entry;
    }
    // stable_sort keeps input order among entries whose library and name compare equal ignoring
    // case.
    std::stable_sort(kept.begin(), kept.end(), [](const BasicLibraryEntry& a, const BasicLibraryEntry& b) {
        const int byLibrary = caseInsensitiveCompare(a.library, b.library);
        return byLibrary != 0 ? byLibrary < 0 : caseInsensitiveCompare(a.name, b.name) < 0;
    });
    return kept;
}

std::vector<BasicLibraryEntry> mergedEntries(const std::vector<BasicLibraryEntry>& userEntries)
{
    const std::vector<BasicLibraryEntry>& standard = standardEntries();
    std::vector<BasicLibraryEntry> all;
    all.reserve(standard.size() + userEntries.size());
    all.insert(all.end(), standard.begin(), standard.end());
    all.insert(all.end(), userEntries.begin(), userEntries.end());
    // Standard entries come first, so a user entry with the same qualified name replaces the
    // standard one.
    return deduplicatedEntries(all);
}

std::vector<std::string> deduplicatedLibraryNames(const std::vector<std::string>& names)
{
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    for (const std::string& name : names) {
        std::string trimmed(BasicUnicode::trimmed(name));
        // The lower-cased trimmed text is the repeat key; names that are empty after trimming are
        // skipped.
        if (trimmed.empty() || !seen.insert(lowercased(trimmed)).second) continue;
        kept.push_back(std::move(trimmed));
    }
    return kept;
}

std::vector<std::string> completions(std::string_view prefix, const std::optional<std::string>& library,
                                     const std::vector<BasicLibraryEntry>& entries)
{
    const std::string typed = lowercased(prefix);
    // Every candidate is lower-cased again on each call, unlike BasicCompletionIndex, which stores
    // its keys.
    const auto startsWithTyped = [&typed](std::string_view text) { return lowercased(text).starts_with(typed); };
    std::vector<std::string> texts;
    // With a library, only non-source members of libraries matching it ignoring case count. The
    // prefix is tested against the name, but the insert text is returned.
    if (library) {
        for (const BasicLibraryEntry& entry : entries)
            if (entry.executionStatus != source && libraryMatches(entry.library, *library) &&
                startsWithTyped(entry.name))
                texts.push_back(entry.insertText);
    } else {
        for (const BasicLibraryEntry& entry : entries) {
            if (entry.executionStatus != source) {
                // The prefix is tested against "Library.Name" while "Library." plus the insert
                // text is returned; typing "math.a" matches library Math, name Abs.
                if (startsWithTyped(entry.library + "." + entry.name))
                    texts.push_back(entry.library + "." + entry.insertText);
            } else if (startsWithTyped(entry.insertText)) {
                texts.push_back(entry.insertText);
            }
        }
        // Keywords are offered only when no library is named.
        for (const std::string& keyword : keywords())
            if (startsWithTyped(keyword)) texts.push_back(keyword);
    }
    sortAndRemoveRepeats(texts);
    return texts;
}

std::vector<BasicLibraryEntry> loadUserEntries(const fs::path& folder)
{
    // Nothing there (a dangling link included) is an empty folder; other failures come from listing.
    std::error_code error;
    if (fs::status(folder, error).type() == fs::file_type::not_found) return {};

    constexpr std::string_view suffix = ".sblibrary.json";
    std::vector<fs::path> files;
    for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
        const std::string name = item.path().filename().string();
        // Only the name's ending is checked, so any directory entry ending in the suffix, a
        // subfolder included, is passed to loadManifest.
        if (name.ends_with(suffix)) files.push_back(item.path());
    }
    // Byte order of UTF-8 names is code-point order.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });

    std::vector<BasicLibraryEntry> entries;
    for (const fs::path& file : files) {
        // A failing manifest propagates and discards the entries already read.
        BasicLibraryManifest manifest = loadManifest(file);
        entries.insert(entries.end(), std::make_move_iterator(manifest.entries.begin()),
                       std::make_move_iterator(manifest.entries.end()));
    }
    return entries;
}

} // namespace BasicIntelliSense

// Source entries go only into unqualified_, keyed by their lower-cased insert text. Other entries
// go into unqualified_ as "Library.Insert" keyed by lower-cased "library.name". They also go into
// a group per exact library spelling, keyed by lower-cased name, so "Math" and "math" form
// separate groups.
BasicCompletionIndex::BasicCompletionIndex(const std::vector<BasicLibraryEntry>& entries)
{
    std::unordered_map<std::string, std::size_t> groupOfLibrary;
    for (const BasicLibraryEntry& entry : entries) {
        if (entry.executionStatus == source) {
            unqualified_.push_back({entry.insertText, lowercased(entry.insertText)});
            continue;
        }
        unqualified_.push_back({entry.library + "." + entry.insertText, qualifiedKey(entry)});
        auto [found, inserted] = groupOfLibrary.try_emplace(entry.library, libraries_.size());
        if (inserted) libraries_.push_back({entry.library, {}});
        libraries_[found->second].candidates.push_back({entry.insertText, lowercased(entry.name)});
    }
    for (const std::string& keyword : BasicIntelliSense::keywords())
        unqualified_.push_back({keyword, lowercased(keyword)});

    const auto byText = [](const Candidate& a, const Candidate& b) { return candidateBefore(a.text, b.text); };
    // Sorting with candidateBefore gives the same order as sortAndRemoveRepeats in the free
    // completions, so collect's neighbour check drops the same repeats.
    std::stable_sort(unqualified_.begin(), unqualified_.end(), byText);
    for (LibraryGroup& group : libraries_) std::stable_sort(group.candidates.begin(), group.candidates.end(), byText);
}

std::vector<std::string> BasicCompletionIndex::completions(std::string_view prefix,
                                                           const std::optional<std::string>& library) const
{
    const std::string typed = lowercased(prefix);
    std::vector<std::string> texts;
    // Candidates are in their final order; only neighbours can repeat.
    const auto collect = [&](const std::vector<Candidate>& candidates) {
        // Comparing with texts.back() removes repeats only within one ordered list; lists from
        // several groups are joined below.
        for (const Candidate& candidate : candidates)
            if (candidate.matchKey.starts_with(typed) && (texts.empty() || texts.back() != candidate.text))
                texts.push_back(candidate.text);
    };
    if (!library) {
        collect(unqualified_);
        return texts;
    }
    std::size_t groupsTaken = 0;
    for (const LibraryGroup& group : libraries_) {
        if (!libraryMatches(group.library, *library)) continue;
        collect(group.candidates);
        ++groupsTaken;
    }
    // Spellings of one library that differ in case were kept apart; join their lists.
    if (groupsTaken > 1) sortAndRemoveRepeats(texts);
    return texts;
}
