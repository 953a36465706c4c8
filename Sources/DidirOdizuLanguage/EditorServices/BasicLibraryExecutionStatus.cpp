/*
 * Maps each execution status to its stored name and to its badge text through one table, scanned
 * linearly in both directions. Parsing returns nothing for any text that is not in the table.
 */
#include "EditorServices/BasicLibraryExecutionStatus.hpp"

#include <array>
#include <utility>

namespace {
struct StatusNames {
    BasicLibraryExecutionStatus status;
    std::string_view rawValue;
    std::string_view displayName;
};

constexpr std::array<StatusNames, 5> statusNames{{
    {BasicLibraryExecutionStatus::native, "native", "NATIVE"},
    {BasicLibraryExecutionStatus::compiledButNotLoaded, "compiledButNotLoaded", "BUILT"},
    {BasicLibraryExecutionStatus::documentationOnly, "documentationOnly", "DOCS"},
    {BasicLibraryExecutionStatus::planned, "planned", "PLANNED"},
    {BasicLibraryExecutionStatus::source, "source", "SOURCE"},
}};

const StatusNames& namesOf(BasicLibraryExecutionStatus status)
{
    for (const StatusNames& names : statusNames)
        if (names.status == status) return names;
    // Reached only for an enum value outside the five listed cases; it falls back to the
    // documentationOnly row, so rawValue and displayName still give "documentationOnly" and
    // "DOCS".
    return statusNames[2];
}
} // namespace

std::string_view rawValue(BasicLibraryExecutionStatus status) { return namesOf(status).rawValue; }

std::string_view displayName(BasicLibraryExecutionStatus status) { return namesOf(status).displayName; }

std::optional<BasicLibraryExecutionStatus> basicLibraryExecutionStatus(std::string_view text)
{
    for (const StatusNames& names : statusNames)
        if (names.rawValue == text) return names.status;
    return std::nullopt;
}
