/*
 * Filters the entries by the trimmed query and groups them into one section per exact library
 * name, keeping catalog order inside each section, then orders the sections by name regardless of
 * letter case.
 */
#include "Workshop/LibrarySection.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <map>

std::vector<LibrarySection> groupedLibraryEntries(const std::vector<BasicLibraryEntry>& entries, const QString& query)
{
    const std::string trimmed(BasicUnicode::trimmed(query.toStdString()));
    BasicUnicode::CaseInsensitiveSearch search(trimmed);
    std::vector<LibrarySection> sections;
    std::map<std::string, size_t> positions;
    for (const BasicLibraryEntry& entry : entries) {
        if (!trimmed.empty() && !search.isFoundIn(entry.library) && !search.isFoundIn(entry.name) &&
            !search.isFoundIn(entry.signature) && !search.isFoundIn(entry.summary))
            continue;
        // try_emplace records a section's index the first time its library name appears, and later
        // entries are appended to that section.
        const auto [found, inserted] = positions.try_emplace(entry.library, sections.size());
        if (inserted) sections.push_back({QString::fromStdString(entry.library), {}});
        sections[found->second].entries.push_back(entry);
    }
    // Because the sort is stable, names that compare equal regardless of case, such as "Net" and
    // "net", stay as separate sections in the order they first appeared.
    std::stable_sort(sections.begin(), sections.end(), [](const LibrarySection& a, const LibrarySection& b) {
        return BasicUnicode::caseInsensitiveCompare(a.name.toStdString(), b.name.toStdString()) < 0;
    });
    return sections;
}
