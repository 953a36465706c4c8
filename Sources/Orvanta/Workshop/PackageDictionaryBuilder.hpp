#pragma once
// The package dictionary builder: the public symbols of the open package with a description per
// symbol, kept in the workshop state and written as the package's own completion dictionary
// (Dictionary.sblibrary.json of a portable package, Artifacts/intellisense.sblibrary.json of a
// native one).
#include "Workshop/LibraryWorkshopState.hpp"

#include "EditorServices/BasicLibraryEntry.hpp"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

class LibraryBuilderWorkspace;

namespace PackageDictionaryBuilder {

// The package's symbols in their own order, each summary replaced by its recorded description
// (an empty description too).
std::vector<BasicLibraryEntry> dictionarySymbols(const LibraryWorkshopState& state);
std::optional<BasicLibraryEntry> selectedDictionarySymbol(const LibraryWorkshopState& state);
// Absent while no package is open.
std::optional<std::filesystem::path> dictionaryManifestURL(const LibraryWorkshopState& state);

// Takes the descriptions from the package's dictionary file (none when it is missing or does not
// decode), then refreshes.
void loadDictionaryDescriptions(LibraryBuilderWorkspace& workspace);
// Keeps the selection when its symbol still exists (else the first symbol), resets the draft from
// it and reports the number of symbols.
void refreshDictionarySymbols(LibraryBuilderWorkspace& workspace);
// Selecting a symbol in the list; the draft follows and an unapplied edit is lost.
void selectSymbol(LibraryBuilderWorkspace& workspace, const std::optional<QString>& id);
// Records the trimmed draft as the description of the symbol `id`, in memory.
void applyDescription(LibraryBuilderWorkspace& workspace, const QString& id);
// Writes the dictionary file (applying the selected symbol's draft first) and has the catalog
// reread; a failure shows the workshop's alert.
void saveDictionaryDescriptions(LibraryBuilderWorkspace& workspace);

// Hands the workshop the three operations its commands and package loading call.
void install(LibraryBuilderWorkspace& workspace);

} // namespace PackageDictionaryBuilder
