#pragma once
// Operations over lists of completion entries: merging, de-duplication and the candidate texts
// for what the user typed at the caret.
#include "EditorServices/BasicLibraryEntry.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BasicIntelliSense {

// One entry per lower-cased qualified name (the last occurrence wins), sorted by library and
// then by name, both ignoring case.
std::vector<BasicLibraryEntry> deduplicatedEntries(const std::vector<BasicLibraryEntry>& entries);
// deduplicatedEntries of standardEntries() followed by `userEntries`.
std::vector<BasicLibraryEntry> mergedEntries(const std::vector<BasicLibraryEntry>& userEntries);
// Trimmed, without blanks and without repeats ignoring case (the first spelling wins), in order.
std::vector<std::string> deduplicatedLibraryNames(const std::vector<std::string>& names);

// The candidate texts for `prefix`, sorted ignoring case, without repeats. With a library: the
// insert texts of its non-source members. Without: "Library." + insert text of non-source
// members, insert texts of source routines, and keywords.
std::vector<std::string> completions(std::string_view prefix, const std::optional<std::string>& library,
                                     const std::vector<BasicLibraryEntry>& entries);

// The entries of every "*.sblibrary.json" file directly in `folder`, files in code-point order
// of their names. A missing folder gives nothing; the first failure is thrown unchanged.
std::vector<BasicLibraryEntry> loadUserEntries(const std::filesystem::path& folder);

} // namespace BasicIntelliSense

// The same answers as BasicIntelliSense::completions over one entry list, prepared once so that a
// query per keystroke only filters candidates that are already in order.
class BasicCompletionIndex {
public:
    explicit BasicCompletionIndex(const std::vector<BasicLibraryEntry>& entries);

    std::vector<std::string> completions(std::string_view prefix, const std::optional<std::string>& library) const;

private:
    struct Candidate {
        std::string text;
        std::string matchKey; // lower-cased
    };
    struct LibraryGroup {
        std::string library;
        std::vector<Candidate> candidates; // sorted
    };

    std::vector<Candidate> unqualified_; // sorted
    std::vector<LibraryGroup> libraries_;
};
