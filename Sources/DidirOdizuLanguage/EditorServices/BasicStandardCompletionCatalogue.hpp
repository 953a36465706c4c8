#pragma once
// The fixed catalogue of library members that the runtime answers, available before the user
// installs or imports anything. Built once on first use (from any thread); read-only afterwards.
#include "EditorServices/BasicLibraryEntry.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace BasicIntelliSense {

// The lower-cased member names that the providers of a library namespace answer; empty when
// its providers list none.
using ProviderMemberNames = std::vector<std::string> (*)(std::string_view library);
// Sets where the catalogue learns the providers' members; must come before the first use of
// standardEntries (the language library's installer does it).
void installProviderMemberNames(ProviderMemberNames names) noexcept;

// The twenty classic library names, in catalogue order (Array … Turtle).
const std::vector<std::string>& classicBaseLibraries();
// The twenty-three keywords: If, Then, ElseIf, … Goto, Mod.
const std::vector<std::string>& keywords();
// All 350 rows: the built-in block (264) followed by the supplementary block (86).
const std::vector<BasicLibraryEntry>& standardEntries();
// The rows that the runtime answers: a method row of a namespace whose providers list their
// members stays only when a built-in member or one of those providers' rows answers it. No
// `names` keeps every row. standardEntries is this list over the installed names.
std::vector<BasicLibraryEntry> answeredEntries(ProviderMemberNames names);

} // namespace BasicIntelliSense

namespace BasicStandardLibraryCatalog {

// The supplementary block alone (86 rows, in order).
const std::vector<BasicLibraryEntry>& entries();

} // namespace BasicStandardLibraryCatalog
