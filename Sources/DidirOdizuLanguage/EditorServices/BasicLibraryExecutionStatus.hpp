#pragma once
// What a library member can do when a program runs; shown as a short badge beside the entry.
#include <optional>
#include <string_view>

enum class BasicLibraryExecutionStatus {
    native,
    compiledButNotLoaded,
    documentationOnly,
    planned,
    source,
};

// The stored form: the case name ("native", "compiledButNotLoaded", ...).
std::string_view rawValue(BasicLibraryExecutionStatus status);
// The badge text: "NATIVE", "BUILT", "DOCS", "PLANNED", "SOURCE".
std::string_view displayName(BasicLibraryExecutionStatus status);
// Exact match of one of the five raw values (letter case counts); anything else gives nothing.
std::optional<BasicLibraryExecutionStatus> basicLibraryExecutionStatus(std::string_view rawValue);
