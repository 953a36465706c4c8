#pragma once
// The fixed catalogue of library members that the runtime answers, available before the user
// installs or imports anything. Built once on first use (from any thread); read-only afterwards.
#include "EditorServices/BasicLibraryEntry.hpp"

#include <string>
#include <vector>

namespace BasicIntelliSense {

// The twenty classic library names, in catalogue order (Array … Turtle).
const std::vector<std::string>& classicBaseLibraries();
// The twenty-three keywords: If, Then, ElseIf, … Goto, Mod.
const std::vector<std::string>& keywords();
// All 350 rows: the built-in block (264) followed by the supplementary block (86).
const std::vector<BasicLibraryEntry>& standardEntries();

} // namespace BasicIntelliSense

namespace BasicStandardLibraryCatalog {

// The supplementary block alone (86 rows, in order).
const std::vector<BasicLibraryEntry>& entries();

} // namespace BasicStandardLibraryCatalog
