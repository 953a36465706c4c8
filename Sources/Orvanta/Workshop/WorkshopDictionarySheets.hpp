#pragma once
// Gives the workshop its reference dictionary and native library manager sheets, wired to the
// workshop's save and catalog-changed inputs.
class LibraryBuilderWorkspace;

namespace WorkshopDictionarySheets {
void install(LibraryBuilderWorkspace& workshop);
} // namespace WorkshopDictionarySheets
