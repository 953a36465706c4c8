#pragma once
// The rules a reference dictionary must pass before it is written, and the file a chosen save
// location becomes.
#include "EditorServices/BasicLibraryManifest.hpp"

#include <QString>

#include <filesystem>
#include <optional>

namespace LibraryDictionarySaving {

// The message of the first broken rule, none when the dictionary may be saved. Unlike loading,
// identifiers are checked as stored, so blanks around them are refused.
std::optional<QString> refusal(const BasicLibraryManifest& manifest);

// Tools, Tools.json and Tools.JSON become Tools.sblibrary.json; Tools.txt becomes
// Tools.txt.sblibrary.json; a name already ending in ".sblibrary.json" stays.
std::filesystem::path target(const std::filesystem::path& chosen);

} // namespace LibraryDictionarySaving
