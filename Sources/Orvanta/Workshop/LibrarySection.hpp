#pragma once
// The libraries panel's sections: the catalog's entries that match the search text, one section
// per library name.
#include "EditorServices/BasicLibraryEntry.hpp"

#include <QString>

#include <vector>

struct LibrarySection {
    QString name; // the library name of all its entries, as written
    std::vector<BasicLibraryEntry> entries; // in catalog order
};

// The query is trimmed; a blank query keeps every entry, else an entry whose library, name,
// signature or summary contains it without regard to letter case. Names that differ in letter
// case form separate sections; sections are ordered by name without regard to case.
std::vector<LibrarySection> groupedLibraryEntries(const std::vector<BasicLibraryEntry>& entries, const QString& query);
